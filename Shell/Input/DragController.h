#pragma once

#include <cstdint>

#include "Engine/Core/Component.h"
#include "Engine/Core/Input.h"
#include "Engine/Core/Math.h"
#include "Engine/UI/UiEvent.h"

namespace engine {
class EventSystem;
}

// The axis a drag's direction keeps.
enum class TypeOfControls : int32_t {
    OnlyHorizontal = 0,  // screen x only
    OnlyVertical = 1,    // screen y only
    UniDirectional = 2,  // both, the screen plane laid onto the ground plane: (x, 0, y)
};

// Scene hooks with one argument.
struct EventsNew {
    using Vector3 = engine::UiEvent<engine::Vector3>;
};

// Turns a drag over its UI element into direction events.
class DragController : public engine::Component {
    ENGINE_COMPONENT(DragController)
  public:
    TypeOfControls typeControls = TypeOfControls::OnlyHorizontal;
    // The UI event system, set by the scene; without it a press starts no drag (logged once).
    engine::EventSystem* eventSys = nullptr;
    // A trailing pointer position in screen pixels (each move closes 4 x frame time of the gap,
    // at most all of it): the direction is measured against it, not against the last event.
    engine::Vector2 lastPosition;
    // Called with the press point (x, y, 0) when a drag begins, with the release point when it
    // ends, and with directionMain on every move.
    EventsNew::Vector3 dragStart;
    EventsNew::Vector3 dragEnd;
    EventsNew::Vector3 mainDrag;
    // The last direction, unit length or zero; kept between drags.
    engine::Vector3 directionMain;

    // Hooks the element's pointer events when it has them; a press needs `eventSys`.
    void OnEnable() override;
    void OnBeginDrag(const engine::PointerEvent& eventData);
    // Throws std::out_of_range naming "typeControls" for an undefined constraint.
    void OnDrag(const engine::PointerEvent& eventData);
    void OnEndDrag(const engine::PointerEvent& eventData);
    // A release (status false) in play clears the direction; a press changes nothing.
    void SetMovingStatus(bool status);
    void Dragging() {}

  private:
    void Pressed(const engine::PointerEvent& press);
    void Moved(const engine::PointerEvent& move);
    void Released(const engine::PointerEvent& release);

    bool hooked_ = false;
    // A press is held, and it has moved past the drag threshold.
    bool pressed_ = false;
    bool dragging_ = false;
    bool warnedNoEventSys_ = false;
    engine::PointerEvent press_;
};
