/*
 * Guards access to a weakly held element: once it is null or gone, transform gives null,
 * activeSelf false, and SetActiveSelf does nothing.
 */
#include "Deposit/Input/BaseCell.h"

BaseCell::BaseCell(engine::GameObject* element) : gameObject_(element) {
    SetActiveSelf(true);
}

engine::Transform* BaseCell::transform() const {
    return gameObject() ? &gameObject()->transform() : nullptr;
}

bool BaseCell::activeSelf() const {
    return gameObject() && gameObject()->activeSelf();
}

void BaseCell::SetActiveSelf(bool active) {
    if (gameObject() && gameObject()->activeSelf() != active)
        gameObject()->SetActive(active);
}
