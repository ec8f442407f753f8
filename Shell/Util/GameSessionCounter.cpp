/*
 * Counts one launch per surviving instance: a duplicate leaves Awake before the stored number is
 * raised, and the survivor outlives scene loads, so it does not count again.
 */
#include "Shell/Util/GameSessionCounter.h"

#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Settings/Settings.h"
#include "Shell/Util/StaticInstance.h"

void GameSessionCounter::Awake() {
    if (!RegisterInstance(instance, this, DuplicateRule::DestroyDuplicate))
        return;
    const std::string key(gameCountString);
    gameCounterMain = engine::Settings::GetInt(key, 0) + 1;
    engine::Settings::SetInt(key, gameCounterMain);
    gameObject()->engine().DontDestroyOnLoad(gameObject());
}

void GameSessionCounter::OnDestroy() {
    ClearInstance(instance, this);
}
