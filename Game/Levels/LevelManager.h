#pragma once

#include <string_view>

#include "Engine/Core/Component.h"
#include "Util/StoredKeys.h"

// Access to the stored level counters.
class LevelManager : public engine::Component {
    ENGINE_COMPONENT(LevelManager)
  public:
    static inline LevelManager* Instance = nullptr;
    static constexpr std::string_view levelKey = StoredKeys::Level;
    static constexpr std::string_view displayKey = StoredKeys::LvlDisplay;

    void Awake() override;
    void OnDestroy() override;

    static int LevelIndex();
    static void SetLevelIndex(int level);
    static int LevelDisplay();
    static void SetLevelDisplay(int level);
};
