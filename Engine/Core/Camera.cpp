#include "Engine/Core/Camera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Engine/Core/Engine.h"

namespace engine {
namespace {
Camera* mainCamera = nullptr;
float TanHalfFov(float fov) {
    return std::tan(fov * std::numbers::pi_v<float> / 360.0f);
}
}  // namespace

Camera* Camera::main() {
    return mainCamera;
}
void Camera::Awake() {
    if (!mainCamera || mainCamera->IsDestroyRequested())
        mainCamera = this;
}
void Camera::OnDestroy() {
    if (mainCamera == this)
        mainCamera = nullptr;
}

float Camera::aspect() const {
    const auto& in = gameObject()->engine().input();
    return in.screenHeight > 0 ? static_cast<float>(in.screenWidth) / in.screenHeight : 1.0f;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 v = transform()->LocalToWorld().Inverse().MultiplyPoint(world);
    float x, y;
    if (orthographic) {
        x = v.x / (orthographicSize * aspect());
        y = v.y / orthographicSize;
    } else {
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
    return {p.x / std::max(1, in.screenWidth), p.y / std::max(1, in.screenHeight), p.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    const Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClip});
    const Vector3 farPoint = ScreenToWorldPoint({screen.x, screen.y, nearClip + 1});
    return {nearPoint, (farPoint - nearPoint).Normalized()};
}

float BoxCollider::Raycast(const Ray& ray) const {
    const Matrix4 toLocal = transform()->LocalToWorld().Inverse();
    const Vector3 o = toLocal.MultiplyPoint(ray.origin) - center;
    const Vector3 d = toLocal.MultiplyVector(ray.direction);
    const Vector3 half = size * 0.5f;
    float tMin = -std::numeric_limits<float>::infinity();
    float tMax = std::numeric_limits<float>::infinity();
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, hs[3] = {half.x, half.y, half.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(ds[axis]) < 1e-9f) {
            if (std::abs(os[axis]) > hs[axis])
                return -1;
            continue;
        }
        float t1 = (-hs[axis] - os[axis]) / ds[axis];
        float t2 = (hs[axis] - os[axis]) / ds[axis];
        if (t1 > t2)
            std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax)
            return -1;
    }
    if (tMax < 0)
        return -1;
    const float tLocal = tMin >= 0 ? tMin : tMax;
    const Vector3 hitWorld = transform()->LocalToWorld().MultiplyPoint(o + center + d * tLocal);
    return Vector3::Distance(ray.origin, hitWorld);
}

}  // namespace engine
