#pragma once

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace engine {

class Engine;

// A perspective (or orthographic) camera looking along its local +z axis. Screen points are in
// pixels from the bottom left; viewport points run from 0 to 1; z is the distance in front.
class Camera : public Component {
    ENGINE_COMPONENT(Camera)
  public:
    float fieldOfView = 60;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5;  // half the visible height
    float nearClip = 0.1f;
    float farClip = 1000;
    Color background{0.12f, 0.13f, 0.18f, 1};

    // The current engine's main camera: the first that woke and is still there.
    static Camera* main();
    static Camera* MainOf(Engine& engine);
    void Awake() override;
    void OnDestroy() override;

    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector2 screen) const;
    float aspect() const;
};

}  // namespace engine
