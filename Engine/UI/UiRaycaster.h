#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/UI/UiLayout.h"

namespace engine {

class Engine;
class GameObject;
class Canvas;
class Graphic;

// Every graphic of the scene that has woken, kept by the graphics themselves (they join when
// they wake and leave when they are destroyed), so a press looks at the few things that can take
// it instead of every object and component of the scene. Whether one is shown, under an enabled
// canvas and a raycast target is asked at the press: those change without the list hearing of it.
class UiRaycastTargets {
  public:
    explicit UiRaycastTargets(Engine&) {}
    void Add(Graphic* graphic);
    void Remove(Graphic* graphic);
    const std::vector<Graphic*>& All() const { return graphics_; }

  private:
    std::vector<Graphic*> graphics_;
};

// Finds the UI objects under a screen point among the raycast targets. Each target is placed
// from its canvas down, as the canvas draws it; a scroll view clips what lies below it to its
// viewport, so rows scrolled out of sight take no presses.
class UiRaycaster {
  public:
    explicit UiRaycaster(Vector2 point) : point_(point) {}
    // Topmost first: higher canvas sortingOrder, then later in drawing order (depth first, later
    // siblings on top).
    std::vector<GameObject*> Run(Engine& engine);

  private:
    struct Hit {
        int sortingOrder;
        // Root index, then the sibling index at each level down: drawing order is the
        // lexicographic order of these paths.
        std::vector<int> path;
        GameObject* object;
    };
    bool Hits(GameObject& object, const Canvas*& canvas);
    std::vector<GameObject*> Ordered(Engine& engine);
    std::optional<Rect> ClipBelow(const GameObject& object, const Canvas& canvas,
                                  const UiPlacement& placement, std::optional<Rect> clip) const;

    Vector2 point_;
    std::vector<Hit> hits_;
    // The object's chain up to its root, reused from target to target.
    std::vector<GameObject*> chain_;
};

}  // namespace engine
