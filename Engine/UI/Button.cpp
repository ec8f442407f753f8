#include "Engine/UI/Button.h"

namespace engine {

void Button::Click() {
    if (!IsInteractable())
        return;
    // A listener may free this button (a scene load outside a frame) while its list is walked.
    auto keep = weak_from_this().lock();
    onClick.Invoke();
}

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled();
}

}  // namespace engine
