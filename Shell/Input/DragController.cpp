#include "Shell/Input/DragController.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/UI/EventSystem.h"

#include "Shell/Screens/UiManager.h"

void DragController::OnEnable() {
    if (hooked_)
        return;
    auto* hooks = GetComponent<engine::PointerHooks>();
    if (!hooks)
        return;
    hooked_ = true;
    // The engine reports a press, then drag moves, then a release; a drag begins at the press.
    hooks->onPointerDown.AddListener([this](const engine::PointerEvent& e) { OnBeginDrag(e); });
    hooks->onDrag.AddListener([this](const engine::PointerEvent& e) { OnDrag(e); });
    hooks->onPointerUp.AddListener([this](const engine::PointerEvent& e) { OnEndDrag(e); });
}

void DragController::OnBeginDrag(const engine::PointerEvent& eventData) {
    lastPosition = eventData.position;
    dragStart.Invoke({eventData.position.x, eventData.position.y, 0});
}

void DragController::OnDrag(const engine::PointerEvent& eventData) {
    const engine::Vector2 d = eventData.position - lastPosition;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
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
            directionMain = {n.x, 0, n.y};
            break;
        default:
            throw std::out_of_range("typeControls");
    }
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
