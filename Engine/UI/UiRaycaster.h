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

// Finds the UI objects under a screen point by walking every canvas tree in drawing order
// (depth first, later siblings on top), so each child is placed from its parent in one pass.
// A scroll view clips what lies below it to its viewport: rows scrolled out of sight take no
// presses.
class UiRaycaster {
  public:
    explicit UiRaycaster(Vector2 point) : point_(point) {}
    // Topmost first: higher canvas sortingOrder, then later in drawing order.
    std::vector<GameObject*> Run(const Engine& engine);

  private:
    struct Hit {
        int sortingOrder;
        size_t order;
        GameObject* object;
    };
    void Visit(GameObject& object, const Canvas* canvas, const UiPlacement& parent,
               std::optional<Rect> clip);
    bool HasTargetGraphic(const GameObject& object) const;
    std::optional<Rect> ClipBelow(const GameObject& object, const Canvas& canvas,
                                  const UiPlacement& placement, std::optional<Rect> clip) const;

    Vector2 point_;
    size_t next_ = 0;
    std::vector<Hit> hits_;
};

}  // namespace engine
