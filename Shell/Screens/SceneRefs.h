#pragma once

#include "Engine/Core/Object.h"
#include "Shell/Screens/UiManager.h"

// The one way to a scene-wide component that UiManager holds (SceneRef(&UiManager::adsMain)):
// null when the scene has no UiManager or lacks that component, as a test scene or the moment
// between two scenes does. The component's class must be complete where this is called, so a
// layer reaches only the components whose headers it may include.
template <class T>
T* SceneRef(engine::Ref<T> UiManager::*component) {
    UiManager* ui = UiManager::Instance;
    return ui ? (ui->*component).get() : nullptr;
}
