#pragma once

#include <string_view>

#include "Engine/Core/Component.h"
#include "Util/StoredKeys.h"

// Counts application launches under "gameCounter"; a scene reload does not count.
class GameSessionCounter : public engine::Component {
    ENGINE_COMPONENT(GameSessionCounter)
  public:
    static inline GameSessionCounter* instance = nullptr;
    static constexpr std::string_view gameCountString = StoredKeys::GameCounter;
    int gameCounterMain = 0;
    void Awake() override;
    void OnDestroy() override;
};
