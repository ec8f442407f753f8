/*
 * Each Update compares every tray's stack with the one the board holds selected and switches a
 * light only where its active state differs, keeping no state between calls.
 */
#include "App/Scene/SelectedTrayLight.h"

#include "Engine/Core/GameObject.h"
#include "Game/Board/GameManager.h"
#include "Game/Stacks/StackMain.h"

namespace scene {

void SelectedTrayLight::Update() {
    const StackMain* selected = board && board->isSelected ? board->selectedStack.get() : nullptr;
    for (const Tray& tray : trays) {
        if (!tray.light)
            continue;
        const bool lit = selected && tray.stack.get() == selected;
        if (tray.light->activeSelf() != lit)
            tray.light->SetActive(lit);
    }
}

}  // namespace scene
