#pragma once

#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"
#include "Game/Stacks/StackMain.h"

// Pays merge rewards, starts each stack's merge routine and shows the combo banner.
class MergeService {
  public:
    static void MergeStacks(const std::vector<engine::Ref<StackMain>>& stacks, int mergeReward,
                            int rewardMultiplier, engine::Text* comboText,
                            engine::Component* owner);
};
