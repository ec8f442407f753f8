/*
 * Creates the UI objects that scene builders assemble. MakeUi makes and places a bare object; the
 * image helpers add a graphic to an existing object, while AddText and MakeButton create their own
 * through MakeUi. The helpers return the new object or component, so callers can adjust what the
 * parameters leave out.
 */
#include "App/Scene/SceneKit.h"

#include <utility>

namespace scene {

engine::GameObject* MakeUi(engine::Engine& engine, engine::GameObject* parent,
                           const std::string& name, engine::Vector2 at, engine::Vector2 size) {
    // A null parent is allowed and leaves the object without one. Position is set as local, so it
    // is relative to the parent when there is one.
    engine::GameObject* object = engine.CreateObject(name, parent ? &parent->transform() : nullptr);
    object->transform().SetLocalPosition({at.x, at.y, 0});
    object->transform().SetSize(size);
    return object;
}

engine::Image* AddImage(engine::GameObject* object, engine::Color colour, std::string sprite,
                        bool blocksPresses) {
    auto* image = object->AddComponent<engine::Image>();
    image->color = colour;
    image->sprite = std::move(sprite);
    image->raycastTarget = blocksPresses;
    return image;
}

engine::Image* AddRoundedImage(engine::GameObject* object, engine::Color colour, std::string sprite,
                               bool blocksPresses) {
    engine::Image* image = AddImage(object, colour, std::move(sprite), blocksPresses);
    image->rounded = true;
    return image;
}

engine::Text* AddText(engine::Engine& engine, engine::GameObject* parent, const std::string& name,
                      engine::Vector2 at, engine::Vector2 size, const std::string& text,
                      float fontSize, bool bold) {
    auto* label = MakeUi(engine, parent, name, at, size)->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->bold = bold;
    return label;
}

engine::Button* MakeButton(engine::Engine& engine, engine::GameObject* parent,
                           const std::string& name, engine::Vector2 at, engine::Vector2 size,
                           const ButtonLook& look, const std::string& caption) {
    engine::GameObject* object = MakeUi(engine, parent, name, at, size);
    engine::Image* face = AddRoundedImage(object, look.colour, look.sprite);
    // The face is added first because the button needs it as the graphic it tints.
    auto* button = object->AddComponent<engine::Button>();
    button->targetGraphic = face;
    // The label fills the whole button, and its colour is set afterwards because AddText takes
    // none.
    if (!caption.empty())
        AddText(engine, object, "Label", {0, 0}, size, caption, look.fontSize, true)->color =
            look.captionColour;
    return button;
}

}  // namespace scene
