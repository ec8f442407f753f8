#pragma once

#include "Engine/Core/Math.h"

namespace engine {

class Camera;

// The camera's projection worked out once per frame. Camera::WorldToScreenPoint inverts the
// camera matrix on every call, which is too slow for the few thousand points of a busy frame;
// this gives the same screen points (pixels from the bottom left, z = depth in front).
class Projector {
  public:
    Projector(const Camera& camera, int screenWidth, int screenHeight);

    Vector3 ToView(Vector3 world) const { return view_.MultiplyPoint(world); }
    Vector3 ViewToScreen(Vector3 view) const;
    Vector3 ToScreen(Vector3 world) const { return ViewToScreen(ToView(world)); }
    // Screen pixels spanned by one world unit at this depth.
    float PixelsPerUnit(float depth) const;
    // Points closer than the near plane (or behind the camera) have no sensible projection.
    bool Visible(float depth) const { return depth >= nearClip_; }
    Vector3 cameraPosition() const { return cameraPosition_; }
    Vector3 forward() const { return forward_; }
    bool orthographic() const { return orthographic_; }
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    // Hands fold every value the projection depends on.
    template <class Fold>
    void Describe(Fold&& fold) const {
        fold(view_);
        fold(orthographic_ ? 1 : 0);
        fold(orthographicSize_);
        fold(tanHalfFov_);
        fold(aspect_);
        fold(nearClip_);
        fold(width_);
        fold(height_);
    }

  private:
    Matrix4 view_;
    Vector3 cameraPosition_;
    Vector3 forward_;
    bool orthographic_;
    float orthographicSize_;
    float tanHalfFov_;
    float aspect_;
    float nearClip_;
    int width_;
    int height_;
};

}  // namespace engine
