#pragma once

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace engine {

class Transform;
class GameObject;

// A viewport over a larger content object that the pointer drags.
class ScrollRect : public Component {
    ENGINE_COMPONENT(ScrollRect)
  public:
    Ref<GameObject> content;
    bool horizontal = false;
    bool vertical = true;
    // 0..1 along each axis (1 = top for vertical).
    Vector2 normalizedPosition{0, 1};
    void ScrollBy(Vector2 canvasDelta);
};

}  // namespace engine
