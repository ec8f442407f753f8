#pragma once

#include <typeindex>
#include <unordered_map>
#include <vector>

#include "Engine/Core/Camera.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/ParticleEffect.h"

namespace engine {

class Engine;
class GameObject;

// What one frame draws, gathered in a single walk over the scene: only active objects (an
// inactive object hides its whole subtree), only enabled components, never templates.
struct SceneContents {
    struct Burst {
        const ParticleEffect* effect;
        const Canvas* canvas;  // null for a burst in the world
    };

    const Camera* camera = nullptr;
    std::vector<const MeshRenderer*> meshes;
    // Texts outside every canvas: labels in the world.
    std::vector<const Text*> labels;
    // In drawing order: by sortingOrder, then as they come in the scene.
    std::vector<const Canvas*> canvases;
    std::vector<Burst> bursts;
    // The colour a non-interactable button multiplies its target graphic by.
    std::unordered_map<const Graphic*, Color> tints;

    void Gather(Engine& engine);

  private:
    void Visit(const GameObject& object, const Canvas* canvas);
    enum class Kind { Mesh, Label, Button, Burst, Camera, Other };
    Kind KindOf(const Component& component);
    void Note(const Component& component, const Canvas* canvas);
    std::vector<const Camera*> cameras_;
    std::unordered_map<std::type_index, Kind> kinds_;
};

}  // namespace engine
