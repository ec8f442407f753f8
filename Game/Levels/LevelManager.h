#pragma once

#include <string_view>

#include "Engine/Core/Component.h"
#include "Util/StoredKeys.h"

// Access to the stored level counters. Waking, it stops every running tween, so tweens of the
// scene before never land on this one's objects.
class LevelManager : public engine::Component {
    ENGINE_COMPONENT(LevelManager)
  public:
    // The scene's level manager; the last one to wake keeps it (the scene just built plays).
    static inline LevelManager* Instance = nullptr;
    static constexpr std::string_view levelKey = StoredKeys::Level;
    static constexpr std::string_view displayKey = StoredKeys::LvlDisplay;

    void Awake() override;
    void OnDestroy() override;

    // The zero-based level index under "Level" (0 when absent).
    static int LevelIndex();
    static void SetLevelIndex(int level);
    // The level number the home screen shows, under "LvlDisplay" (1 when absent); nothing in
    // the game writes it.
    static int LevelDisplay();
    static void SetLevelDisplay(int level);
};
