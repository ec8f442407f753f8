#pragma once

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace engine {

class Transform;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // bottom-left corner, screen pixels
    bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    Vector2 Center() const { return {x + width / 2, y + height / 2}; }
    // The part both rectangles cover (zero-sized when they do not overlap).
    Rect Intersect(const Rect& o) const;
};

// The root of a screen-space UI tree. Its children are laid out in canvas units: the canvas is
// referenceResolution big and is scaled to fit the screen (matching the width). A UI object's
// local position is the offset of its pivot from its parent's centre; its transform size is its
// rectangle. Canvases draw and take presses in sortingOrder (higher on top).
class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)
  public:
    Vector2 referenceResolution{1080, 1920};
    int sortingOrder = 0;

    // Makes sure the engine routes pointer events to the UI before any press arrives.
    void Awake() override;

    float ScaleFactor() const;
    // The screen rectangle of a UI object below this canvas.
    Rect ScreenRect(const Transform& uiObject) const;
    // Screen pixels per unit inside a UI object: what its size and its children's offsets are
    // multiplied by (the canvas scale times the local scales down to it).
    Vector2 PixelsPerUnit(const Transform& uiObject) const;
    // The canvas that a UI object belongs to (nearest ancestor with a Canvas), or nullptr.
    static Canvas* Of(const Transform& uiObject);
};

}  // namespace engine
