/*
 * Turns pointer events on one UI element into drag start, move and end events. Pressed records the
 * press, Moved promotes it to a drag once it passes the threshold, and Released ends it, with
 * pressed_ and dragging_ carrying the state between them. OnDrag takes the direction from a
 * trailing lastPosition to the pointer, limits it by typeControls and hands it to the listeners.
 */
#include "Shell/Input/DragController.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/UI/EventSystem.h"

#include "Shell/Screens/UiManager.h"

void DragController::OnEnable() {
    // The listeners are added once and kept; without this guard a second enable would add them
    // again and each event would be handled twice. If no hooks are found, hooked_ stays false and
    // the next enable tries again.
    if (hooked_)
        return;
    auto* hooks = GetComponent<engine::PointerHooks>();
    if (!hooks)
        return;
    hooked_ = true;
    hooks->onPointerDown.AddListener([this](const engine::PointerEvent& e) { Pressed(e); });
    hooks->onDrag.AddListener([this](const engine::PointerEvent& e) { Moved(e); });
    hooks->onPointerUp.AddListener([this](const engine::PointerEvent& e) { Released(e); });
}

void DragController::Pressed(const engine::PointerEvent& press) {
    // The scene sets the field after the element is enabled, so it is checked at the press.
    if (!eventSys) {
        if (!warnedNoEventSys_)
            engine::Log::Error("DragController on \"" + gameObject()->name +
                               "\" needs eventSys set to the UI event system; it takes no drags");
        warnedNoEventSys_ = true;
        // Leaving before pressed_ is set makes Moved ignore the moves that follow.
        return;
    }
    pressed_ = true;
    dragging_ = false;
    press_ = press;
}

// A press becomes a drag only once the pointer has left the event system's threshold around
// where it went down, so a plain tap on the element reports no drag at all.
void DragController::Moved(const engine::PointerEvent& move) {
    if (!pressed_)
        return;
    if (!dragging_) {
        const engine::Vector2 d = move.position - press_.position;
        if (std::hypot(d.x, d.y) <= engine::EventSystem::kDragThreshold)
            return;
        dragging_ = true;
        // The drag begins from the stored press, not from this move, so lastPosition starts where
        // the pointer went down and the first OnDrag sees the whole distance.
        OnBeginDrag(press_);
    }
    OnDrag(move);
}

void DragController::Released(const engine::PointerEvent& release) {
    // Read before the reset, because a press that never became a drag must end without a dragEnd
    // event.
    const bool wasDragging = dragging_;
    pressed_ = dragging_ = false;
    if (wasDragging)
        OnEndDrag(release);
}

void DragController::OnBeginDrag(const engine::PointerEvent& eventData) {
    lastPosition = eventData.position;
    dragStart.Invoke({eventData.position.x, eventData.position.y, 0});
}

void DragController::OnDrag(const engine::PointerEvent& eventData) {
    const engine::Vector2 d = eventData.position - lastPosition;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // A pointer resting on the trailing point has no direction, so tiny lengths give a zero vector
    // instead of a division by almost nothing.
    const engine::Vector2 n = length > 0.00001f ? d * (1.0f / length) : engine::Vector2{};
    directionMain = {n.x, n.y, 0};
    switch (typeControls) {
        case TypeOfControls::OnlyHorizontal:
            directionMain.y = 0;
            break;
        case TypeOfControls::OnlyVertical:
            directionMain.x = 0;
            break;
        case TypeOfControls::UniDirectional:
            // The vertical part moves to z: an upward drag with n = (0, 1) gives (0, 0, 1).
            directionMain = {n.x, 0, n.y};
            break;
        default:
            throw std::out_of_range("typeControls");
    }
    // The trailing point closes a share of the gap on each event: a 0.02 s frame gives t = 0.08,
    // so a gap of 100 shrinks to 92. The clamp stops it overshooting the pointer on frames longer
    // than 0.25 s.
    const float t = std::clamp(engine::Time::Delta() * 4, 0.0f, 1.0f);
    lastPosition = lastPosition + (eventData.position - lastPosition) * t;
    mainDrag.Invoke(directionMain);
}

void DragController::OnEndDrag(const engine::PointerEvent& eventData) {
    dragEnd.Invoke({eventData.position.x, eventData.position.y, 0});
}

void DragController::SetMovingStatus(bool status) {
    if (UiManager::IsPlaying() && !status)
        directionMain = {};
}
