#pragma once

#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"
#include "Game/Stacks/StackMain.h"

// Pays merge rewards, starts each stack's merge routine and shows the combo banner.
class MergeService {
  public:
    // Each stack still in Merge with its coins pays mergeReward * rewardMultiplier and starts
    // its merge routine; two or more of them add one unmultiplied mergeReward and show
    // "COMBO X<count>" from 1 s to 3 s. The owner hosts those delayed calls, so they end with it.
    static void MergeStacks(const std::vector<engine::Ref<StackMain>>& stacks, int mergeReward,
                            int rewardMultiplier, engine::Text* comboText,
                            engine::Component* owner);
};
