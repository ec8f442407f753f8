#pragma once

#include <string>

#include "Engine/Core/Colored.h"
#include "Engine/Core/Component.h"

namespace engine {

// A visible UI element. raycastTarget elements block presses from reaching what lies under them.
class Graphic : public Component, public Colored {
  public:
    Color color = Color::White();
    bool raycastTarget = true;
    // A graphic joins the scene's raycast targets when it wakes and leaves them when destroyed.
    // Final, so no graphic can drop out of the presses by overriding them without calling up.
    void Awake() final;
    void OnDestroy() final;
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
};

enum class TextAlignment { Left, Center, Right };

// A text label. Under a canvas it is UI; elsewhere it is a label in the world at its transform
// (the faces of a coin), drawn facing the camera.
class Text : public Graphic {
    ENGINE_COMPONENT(Text)
  public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 40;  // canvas units (UI) or world units * 100 (world labels)
    TextAlignment alignment = TextAlignment::Center;
    bool bold = false;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// A rectangle in its colour, optionally named after a sprite (the window back-end draws named
// sprites as simple shapes), optionally filled partway (timers and progress bars).
class Image : public Graphic {
    ENGINE_COMPONENT(Image)
  public:
    std::string sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;
    bool rounded = false;
};

}  // namespace engine
