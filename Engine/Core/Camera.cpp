/*
 * Converts points between world, viewport and screen space and tracks one main camera per engine.
 * World points pass through the camera's local space, where the projection is applied or undone;
 * screen conversions add only a scaling by the window size.
 */
#include "Engine/Core/Camera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Engine/Core/Engine.h"

namespace engine {
namespace {
// The camera Camera::main() gives in one engine: a second engine's scene has a camera of its own.
struct MainCamera {
    explicit MainCamera(Engine&) {}
    Camera* camera = nullptr;
};

// Halves the angle and turns it into radians in one step: 60 degrees gives 30, whose tangent is
// about 0.577.
float TanHalfFov(float fov) {
    return std::tan(fov * std::numbers::pi_v<float> / 360.0f);
}
}  // namespace

Camera* Camera::main() {
    Engine* engine = Engine::TryCurrent();
    return engine ? MainOf(*engine) : nullptr;
}
Camera* Camera::MainOf(Engine& engine) {
    return engine.GetService<MainCamera>().camera;
}
void Camera::Awake() {
    // A reference to the engine's slot, so the assignment below changes what main() returns. A
    // later camera takes over only if the slot is empty or its camera is being destroyed.
    Camera*& main = gameObject()->engine().GetService<MainCamera>().camera;
    if (!main || main->IsDestroyRequested())
        main = this;
}
void Camera::OnDestroy() {
    Camera*& main = gameObject()->engine().GetService<MainCamera>().camera;
    // Destroying a secondary camera must leave the main one in place.
    if (main == this)
        main = nullptr;
}

float Camera::aspect() const {
    const auto& in = gameObject()->engine().input();
    return in.screenHeight > 0 ? static_cast<float>(in.screenWidth) / in.screenHeight : 1.0f;
}

// With orthographicSize 5 and aspect 2, a local point (5, 0, z) scales to x 0.5 and lands at
// viewport (0.75, 0.5).
Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 v = transform()->LocalToWorld().Inverse().MultiplyPoint(world);
    float x, y;
    if (orthographic) {
        x = v.x / (orthographicSize * aspect());
        y = v.y / orthographicSize;
    } else {
        // Avoids dividing by zero for a point level with the camera; the returned z is still the
        // unclamped value.
        const float depth = std::abs(v.z) < 1e-6f ? 1e-6f : v.z;
        const float t = TanHalfFov(fieldOfView);
        x = v.x / (depth * t * aspect());
        y = v.y / (depth * t);
    }
    return {(x + 1) * 0.5f, (y + 1) * 0.5f, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 p) const {
    const float x = p.x * 2 - 1, y = p.y * 2 - 1;
    Vector3 v;
    if (orthographic) {
        v = {x * orthographicSize * aspect(), y * orthographicSize, p.z};
    } else {
        const float t = TanHalfFov(fieldOfView);
        v = {x * p.z * t * aspect(), y * p.z * t, p.z};
    }
    return transform()->LocalToWorld().MultiplyPoint(v);
}

Vector3 Camera::ViewportToScreenPoint(Vector3 p) const {
    const auto& in = gameObject()->engine().input();
    return {p.x * in.screenWidth, p.y * in.screenHeight, p.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 p) const {
    const auto& in = gameObject()->engine().input();
    // The minimum of 1 prevents a division by zero while the window has no size.
    return {p.x / std::max(1, in.screenWidth), p.y / std::max(1, in.screenHeight), p.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// Joins two points one unit of depth apart under the same pixel, which suits both projections:
// perspective rays spread out, orthographic ones stay parallel. The ray starts on the near plane,
// not at the camera.
Ray Camera::ScreenPointToRay(Vector2 screen) const {
    const Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClip});
    const Vector3 farPoint = ScreenToWorldPoint({screen.x, screen.y, nearClip + 1});
    return {nearPoint, (farPoint - nearPoint).Normalized()};
}

}  // namespace engine
