#pragma once

#include "Engine/Core/Component.h"

namespace engine {
class Transform;
}

// Turns its UI element about z, clockwise for a negative speed.
class ImageSpiner : public engine::Component {
    ENGINE_COMPONENT(ImageSpiner)
  public:
    float speed = -200;
    engine::Transform* rtf = nullptr;
    void Start() override;
    void Update() override;
};
