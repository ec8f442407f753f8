#pragma once

#include <cstdint>

#include "Engine/Core/Component.h"
#include "Engine/Core/Input.h"
#include "Engine/Core/Math.h"
#include "Engine/UI/UiEvent.h"

enum class TypeOfControls : int32_t { OnlyHorizontal = 0, OnlyVertical = 1, UniDirectional = 2 };

// Scene hooks with one argument.
struct EventsNew {
    using Vector3 = engine::UiEvent<engine::Vector3>;
};

// Turns a drag over its UI element into direction events.
class DragController : public engine::Component {
    ENGINE_COMPONENT(DragController)
  public:
    TypeOfControls typeControls = TypeOfControls::OnlyHorizontal;
    engine::Vector2 lastPosition;
    EventsNew::Vector3 dragStart;
    EventsNew::Vector3 dragEnd;
    EventsNew::Vector3 mainDrag;
    engine::Vector3 directionMain;

    // Hooks the element's pointer events (drag and release) when it has them.
    void OnEnable() override;
    void OnBeginDrag(const engine::PointerEvent& eventData);
    // Throws std::out_of_range naming "typeControls" for an undefined constraint.
    void OnDrag(const engine::PointerEvent& eventData);
    void OnEndDrag(const engine::PointerEvent& eventData);
    void SetMovingStatus(bool status);
    void Dragging() {}

  private:
    bool hooked_ = false;
};
