/*
 * Reads and writes the level counters straight through the settings store and keeps no copy, so a
 * getter sees the last value set. Neither side checks the range; callers limit what they read.
 */
#include "Game/Levels/LevelManager.h"

#include <string>

#include "Engine/Settings/Settings.h"
#include "Engine/Tween/Tween.h"
#include "Util/StaticInstance.h"

namespace {
// Owned strings made once from the string_view keys, not at every settings call.
const std::string kLevel{LevelManager::levelKey};
const std::string kDisplay{LevelManager::displayKey};
}  // namespace

void LevelManager::Awake() {
    RegisterInstance(Instance, this, DuplicateRule::KeepLast);
    // Tweens of a previous scene must not land on the objects of this one.
    engine::Tweens::KillAll();
}

void LevelManager::OnDestroy() {
    ClearInstance(Instance, this);
}

int LevelManager::LevelIndex() {
    return engine::Settings::GetInt(kLevel, 0);
}

void LevelManager::SetLevelIndex(int level) {
    engine::Settings::SetInt(kLevel, level);
}

int LevelManager::LevelDisplay() {
    return engine::Settings::GetInt(kDisplay, 1);
}

void LevelManager::SetLevelDisplay(int level) {
    engine::Settings::SetInt(kDisplay, level);
}
