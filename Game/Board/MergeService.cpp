#include "Game/Board/MergeService.h"

#include <string>

#include "Shell/Screens/Extensions.h"

void MergeService::MergeStacks(const std::vector<engine::Ref<StackMain>>& stacks, int mergeReward,
                               int rewardMultiplier, engine::Text* comboText,
                               engine::Component* owner) {
    // A queued stack that lost its coins before the button (cleared at a level end) has nothing
    // left to merge and pays nothing.
    size_t merged = 0;
    for (const auto& stack : stacks) {
        if (!stack || stack->stackStatus != StackStatus::Merge || stack->stackedCoins.empty())
            continue;
        Extensions::ScoreAdder(mergeReward * rewardMultiplier, 4, false, 0);
        stack->MergeCoins();
        ++merged;
    }
    if (merged < 2 || !comboText || !owner)
        return;
    // One unmultiplied bonus per combo, whatever its size.
    Extensions::ScoreAdder(mergeReward, 4.5f, false, 0);
    comboText->text = "COMBO X" + std::to_string(merged);
    engine::Ref<engine::Text> banner = comboText;
    Extensions::Wait(owner, 1, [banner] {
        if (banner)
            banner->gameObject()->SetActive(true);
    });
    Extensions::Wait(owner, 3, [banner] {
        if (banner)
            banner->gameObject()->SetActive(false);
    });
}
