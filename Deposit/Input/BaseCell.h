#pragma once

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Transform.h"

// A scene element that a form drives. Wrapping an element shows it. The element is held weakly:
// a form that outlives its scene finds it gone instead of touching freed memory.
class BaseCell {
  public:
    explicit BaseCell(engine::GameObject* element);
    virtual ~BaseCell() = default;

    engine::GameObject* gameObject() const { return gameObject_.get(); }
    engine::Transform* transform() const;
    // The engine's transforms all carry a layout rectangle, so this is the element's transform.
    engine::Transform* rectTransform() const { return transform(); }

    bool activeSelf() const;
    void SetActiveSelf(bool active);

  private:
    engine::Ref<engine::GameObject> gameObject_;
};
