#include "Game/Board/MergeService.h"

#include <string>

#include "Shell/Screens/Extensions.h"

void MergeService::MergeStacks(const std::vector<engine::Ref<StackMain>>& stacks, int mergeReward,
                               int rewardMultiplier, engine::Text* comboText,
                               engine::Component* owner) {
    if (stacks.empty())
        return;
    for (const auto& stack : stacks) {
        Extensions::ScoreAdder(mergeReward * rewardMultiplier, 4, false, 0);
        if (stack)
            stack->MergeCoins();
    }
    if (stacks.size() < 2 || !comboText || !owner)
        return;
    // One unmultiplied bonus per combo, whatever its size.
    Extensions::ScoreAdder(mergeReward, 4.5f, false, 0);
    comboText->text = "COMBO X" + std::to_string(stacks.size());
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
