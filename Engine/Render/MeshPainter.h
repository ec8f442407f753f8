#pragma once

#include <array>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Painter.h"
#include "Engine/Render/Projector.h"

namespace engine {

// Draws the simple bodies of MeshRenderer in perspective: a disc is a coin (a face and its
// rim), a box shows the faces turned to the camera shaded by their direction, a quad is a flat
// rectangle in its local XZ plane. Sizes come from the object's world matrix, so tilts, squashes
// and arcs in flight show as they are.
class MeshPainter {
  public:
    MeshPainter(const Projector& projector, Painter& painter)
        : projector_(projector), painter_(painter) {}

    void Draw(MeshShape shape, const Matrix4& toWorld, Color color);

  private:
    void DrawDisc(const Matrix4& toWorld, Color color);
    void DrawBox(const Matrix4& toWorld, Color color);
    void DrawQuad(const Matrix4& toWorld, Color color);
    // False when the point is behind the near plane: the body is then left out whole rather
    // than drawn with a corner folded through the camera.
    bool Project(Vector3 world, PixelPoint& out) const;
    bool Faces(Vector3 outwardNormal, Vector3 pointOnFace) const;

    const Projector& projector_;
    Painter& painter_;
    std::vector<PixelPoint> top_, bottom_, rims_, hull_;
};

}  // namespace engine
