#pragma once

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace engine {

// A box that receives taps, in the object's local space.
class BoxCollider : public Component {
    ENGINE_COMPONENT(BoxCollider)
  public:
    Vector3 center{};
    Vector3 size{1, 1, 1};
    // Distance along the ray to the box, or a negative value when the ray misses it.
    float Raycast(const Ray& ray) const;
};

}  // namespace engine
