#pragma once

#include "Engine/Core/Math.h"
#include "Engine/UI/Canvas.h"

namespace engine {

class Transform;

// Where a UI object lies on screen (pixels from the bottom left) and how many pixels one of its
// units spans, which is what its children's offsets and sizes are multiplied by.
struct UiBox {
    Rect rect;
    Vector2 pixelsPerUnit{1, 1};
};

// The canvas layout rule, the one Canvas::ScreenRect follows: a canvas is its reference
// resolution centred on the screen, scaled to match the screen width; a child's local position
// is the offset of its pivot from its parent's centre, its size is its transform size, both in
// its parent's units, and its local scale multiplies its own units. The renderer walks whole
// trees, so it places each child from its parent's box instead of walking up for every object.
UiBox CanvasBox(const Canvas& canvas, int screenWidth, int screenHeight);
UiBox ChildBox(const UiBox& parent, const Transform& child);
// The box of any object below the canvas (walks down from the canvas).
UiBox BoxBelow(const Canvas& canvas, const Transform& uiObject, int screenWidth, int screenHeight);

}  // namespace engine
