#pragma once

#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"

// Building blocks shared by the scene parts, so that a UI object, image, label or button is
// made the same way whichever part lays it out.
namespace scene {

engine::GameObject* MakeUi(engine::Engine& engine, engine::GameObject* parent,
                           const std::string& name, engine::Vector2 at, engine::Vector2 size);

// Square corners: a backdrop or overlay that is rounded would bare the corners behind it.
engine::Image* AddImage(engine::GameObject* object, engine::Color colour, std::string sprite = {},
                        bool blocksPresses = true);
engine::Image* AddRoundedImage(engine::GameObject* object, engine::Color colour,
                               std::string sprite = {}, bool blocksPresses = true);

engine::Text* AddText(engine::Engine& engine, engine::GameObject* parent, const std::string& name,
                      engine::Vector2 at, engine::Vector2 size, const std::string& text,
                      float fontSize, bool bold = false);

// How a button's face and caption look; the screens and the shell draw theirs differently.
struct ButtonLook {
    engine::Color colour;
    std::string sprite;
    float fontSize = 40;
    engine::Color captionColour = engine::Color::White();
};

// An empty caption leaves the button without a label, for buttons that lay out their own.
engine::Button* MakeButton(engine::Engine& engine, engine::GameObject* parent,
                           const std::string& name, engine::Vector2 at, engine::Vector2 size,
                           const ButtonLook& look, const std::string& caption);

// The target is held weakly: a press after it is destroyed does nothing rather than crash.
template <class T>
void CallOnClick(engine::Button& button, T& target, void (T::*method)()) {
    engine::Ref<T> ref = &target;
    button.onClick.AddListener([ref, method] {
        if (ref)
            (ref.get()->*method)();
    });
}

}  // namespace scene
