#pragma once

#include "Engine/Core/Math.h"
#include "Engine/UI/Canvas.h"

namespace engine {

class Transform;

// Where a UI object sits on screen and how many screen pixels one of its units spans; the
// second is what its children's offsets are scaled by.
struct UiPlacement {
    Rect rect;
    Vector2 pixelsPerUnit{1, 1};
};

// The layout rules of canvases, shared by the canvas (one object at a time) and the raycaster
// (which walks whole trees and so places each child from its parent's placement).
class UiLayout {
  public:
    static UiPlacement OfCanvas(const Canvas& canvas);
    static UiPlacement OfChild(const UiPlacement& parent, const Transform& child);
    // Walks up from the object to the canvas (or to its root when it is not below it).
    static UiPlacement Of(const Canvas& canvas, const Transform& uiObject);
};

}  // namespace engine
