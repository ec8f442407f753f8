#pragma once

#include <string>

#include "Engine/Core/Colored.h"
#include "Engine/Core/Component.h"

namespace engine {

// What a 3D body looks like: its name (for the scene's own bookkeeping) and its colour.
struct Material {
    std::string name;
    Color color;
    bool operator==(const Material&) const = default;
};

enum class MeshShape { Disc, Box, Quad };

// Draws a simple body at its object's transform: a disc (coin), a box (stack walls, bases) or a
// flat quad, in its material's colour. The shape's size is the object's scale.
class MeshRenderer : public Component, public Colored {
    ENGINE_COMPONENT(MeshRenderer)
  public:
    Material material;
    MeshShape shape = MeshShape::Box;
    // Order among bodies at the same depth; higher draws later.
    int sortingOrder = 0;

    Color GetColor() const override { return material.color; }
    void SetColor(Color color) override { material.color = color; }
};

}  // namespace engine
