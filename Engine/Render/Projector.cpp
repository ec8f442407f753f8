/*
 * Takes the camera's matrix and lens values once, then maps points from world to view space and on
 * to pixels. The values are a snapshot: a camera that moves needs a new Projector.
 */
#include "Engine/Render/Projector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Engine/Core/Camera.h"
#include "Engine/Core/Transform.h"

namespace engine {

Projector::Projector(const Camera& camera, int screenWidth, int screenHeight)
    : orthographic_(camera.orthographic),
      orthographicSize_(camera.orthographicSize),
      tanHalfFov_(std::tan(camera.fieldOfView * std::numbers::pi_v<float> / 360.0f)),
      aspect_(screenHeight > 0 ? static_cast<float>(screenWidth) / screenHeight : 1.0f),
      nearClip_(camera.nearClip),
      width_(screenWidth),
      height_(screenHeight) {
    const Matrix4 toWorld = camera.transform()->LocalToWorld();
    view_ = toWorld.Inverse();
    cameraPosition_ = toWorld.GetTranslation();
    forward_ = toWorld.MultiplyVector({0, 0, 1}).Normalized();
}

Vector3 Projector::ViewToScreen(Vector3 v) const {
    float x, y;
    if (orthographic_) {
        x = v.x / (orthographicSize_ * aspect_);
        y = v.y / orthographicSize_;
    } else {
        // Keeps the division finite near zero depth. Negative depths pass through and mirror the
        // point, so callers check Visible.
        const float depth = std::abs(v.z) < 1e-6f ? 1e-6f : v.z;
        x = v.x / (depth * tanHalfFov_ * aspect_);
        y = v.y / (depth * tanHalfFov_);
    }
    // Maps -1..1 onto the screen: x = 0 lands at half the width.
    return {(x + 1) * 0.5f * width_, (y + 1) * 0.5f * height_, v.z};
}

float Projector::PixelsPerUnit(float depth) const {
    if (orthographic_)
        return height_ / (2 * std::max(orthographicSize_, 1e-6f));
    return height_ / (2 * std::max(depth, 1e-6f) * tanHalfFov_);
}

}  // namespace engine
