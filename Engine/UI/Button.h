#pragma once

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/UiEvent.h"

namespace engine {

class Graphic;

// A clickable UI element: a press and release over it while it is interactable invokes onClick.
// It needs a Graphic on the same object (or targetGraphic) to be hit.
class Button : public Component {
    ENGINE_COMPONENT(Button)
  public:
    bool interactable = true;
    UiEvent<> onClick;
    Ref<Graphic> targetGraphic;
    // Dimming applied to the target graphic while not interactable.
    Color disabledTint{0.6f, 0.6f, 0.6f, 0.6f};

    // What a completed press does; also the way scene code and scripts click.
    void Click();
    bool IsInteractable() const;
};

}  // namespace engine
