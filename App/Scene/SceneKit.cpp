#include "App/Scene/SceneKit.h"

#include <utility>

namespace scene {

using engine::Button;
using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::Image;
using engine::Text;
using engine::Vector2;

GameObject* MakeUi(Engine& engine, GameObject* parent, const std::string& name, Vector2 at,
                   Vector2 size) {
    GameObject* object = engine.CreateObject(name, parent ? &parent->transform() : nullptr);
    object->transform().SetLocalPosition({at.x, at.y, 0});
    object->transform().SetSize(size);
    return object;
}

Image* AddImage(GameObject* object, Color colour, std::string sprite, bool blocksPresses) {
    auto* image = object->AddComponent<Image>();
    image->color = colour;
    image->sprite = std::move(sprite);
    image->raycastTarget = blocksPresses;
    return image;
}

Image* AddRoundedImage(GameObject* object, Color colour, std::string sprite, bool blocksPresses) {
    Image* image = AddImage(object, colour, std::move(sprite), blocksPresses);
    image->rounded = true;
    return image;
}

Text* AddText(Engine& engine, GameObject* parent, const std::string& name, Vector2 at, Vector2 size,
              const std::string& text, float fontSize, bool bold) {
    auto* label = MakeUi(engine, parent, name, at, size)->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->bold = bold;
    return label;
}

Button* MakeButton(Engine& engine, GameObject* parent, const std::string& name, Vector2 at,
                   Vector2 size, const ButtonLook& look, const std::string& caption) {
    GameObject* object = MakeUi(engine, parent, name, at, size);
    Image* face = AddRoundedImage(object, look.colour, look.sprite);
    auto* button = object->AddComponent<Button>();
    button->targetGraphic = face;
    if (!caption.empty())
        AddText(engine, object, "Label", {0, 0}, size, caption, look.fontSize, true)->color =
            look.captionColour;
    return button;
}

}  // namespace scene
