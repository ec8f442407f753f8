/*
 * Raises the stored launch count in Awake and keeps its object across scene loads.
 */
#include "Util/GameSessionCounter.h"

#include <climits>
#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Settings/Settings.h"
#include "Util/StaticInstance.h"
#include "Util/StoredRange.h"

void GameSessionCounter::Awake() {
    if (!RegisterInstance(instance, this, DuplicateRule::DestroyDuplicate))
        return;
    // Only the registered instance gets this far; a duplicate from a reloaded scene has returned,
    // so it cannot count the launch twice.
    const std::string key(gameCountString);
    gameCounterMain =
        StoredRange::SaturatedAdd(StoredRange::Clamp(key, 0, 0, INT_MAX), 1, "gameCounter");
    engine::Settings::SetInt(key, gameCounterMain);
    gameObject()->engine().DontDestroyOnLoad(gameObject());
}

void GameSessionCounter::OnDestroy() {
    ClearInstance(instance, this);
}
