#pragma once

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace engine {

class Transform;
class GameObject;
class Canvas;
struct Rect;

// A viewport over a larger content object that the pointer drags. The content stays inside the
// viewport's bounds: a taller content can move until its top or bottom edge meets the viewport's;
// a smaller one stays pinned to the top (vertical) and the left (horizontal).
class ScrollRect : public Component {
    ENGINE_COMPONENT(ScrollRect)
  public:
    Ref<GameObject> content;
    // The visible window; empty means this object's own rectangle.
    Ref<GameObject> viewport;
    bool horizontal = false;
    bool vertical = true;
    // 0..1 along each axis (1 = top for vertical).
    Vector2 normalizedPosition{0, 1};
    // Moves the content by an offset in its local units, along the enabled axes, clamped.
    void ScrollBy(Vector2 canvasDelta);
    // The same for a pointer movement in screen pixels.
    void DragBy(Vector2 screenDelta);
    void SetNormalizedPosition(Vector2 position);

  private:
    bool Measure(const Canvas*& canvas, Rect& view, Rect& shown) const;
    void UpdateNormalizedPosition();
};

}  // namespace engine
