#pragma once

#include <cstdint>

#include "Engine/Core/Component.h"
#include "Engine/Core/Input.h"
#include "Engine/Core/Math.h"
#include "Engine/UI/UiEvent.h"

namespace engine {
class EventSystem;
}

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
    engine::EventSystem* eventSys = nullptr;
    engine::Vector2 lastPosition;
    EventsNew::Vector3 dragStart;
    EventsNew::Vector3 dragEnd;
    EventsNew::Vector3 mainDrag;
    engine::Vector3 directionMain;

    // Hooks the element's pointer events when it has them; a press needs `eventSys`.
    void OnEnable() override;
    void OnBeginDrag(const engine::PointerEvent& eventData);
    // Throws std::out_of_range naming "typeControls" for an undefined constraint.
    void OnDrag(const engine::PointerEvent& eventData);
    void OnEndDrag(const engine::PointerEvent& eventData);
    void SetMovingStatus(bool status);
    void Dragging() {}

  private:
    void Pressed(const engine::PointerEvent& press);
    void Moved(const engine::PointerEvent& move);
    void Released(const engine::PointerEvent& release);

    bool hooked_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    bool warnedNoEventSys_ = false;
    engine::PointerEvent press_;
};
