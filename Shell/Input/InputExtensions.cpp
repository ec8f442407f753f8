/*
 * Tells whether the pointer is over UI, asking the event system first and considering the selected
 * object just while the first touch is beginning.
 */
#include "Shell/Input/InputExtensions.h"

// The event system header leans on these being included first.
#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/UI/EventSystem.h"
#include "Shell/Input/InputController.h"

bool InputExtensions::IsPointerOverUi() {
    auto& events = engine::EventSystem::Current();
    if (events.IsPointerOverGameObject())
        return true;
    // The count must be tested first, since GetTouch(0) throws when there is no touch.
    if (InputController::TouchCount() > 0 &&
        InputController::GetTouch(0).phase == engine::PointerPhase::Began)
        return events.IsPointerOverGameObject() || events.currentSelectedGameObject() != nullptr;
    return false;
}
