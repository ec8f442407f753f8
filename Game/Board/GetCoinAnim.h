#pragma once

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"

// The "+N" popup of a merge reward: shows the amount, rises and goes.
class GetCoinAnim : public engine::Component {
    ENGINE_COMPONENT(GetCoinAnim)
  public:
    engine::Ref<engine::Text> coinTxt;
    // The coins won, set by whoever copies the popup (rewardMul * mergeReward for a merge).
    int coin = 0;

    // Runs each time the popup is shown.
    void OnEnable() override;
};
