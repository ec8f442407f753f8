/*
 * Picks stacks by their position in the list and makes them ready to open. One entry point covers
 * the positions reached by the highest discovered coin, the other just the position after the last
 * open stack. Both go through Offer, which acts on locked and ad stacks and leaves other states as
 * they are.
 */
#include "Game/Levels/StackService.h"

#include <algorithm>

#include "Game/AdStack/AdsMain.h"
#include "Game/Levels/LevelSetup.h"
#include "Game/Stacks/StackMain.h"

void StackService::Offer(StackMain& stack, AdsMain* adsController) {
    if (stack.stackStatus == StackStatus::Lock) {
        stack.SetReadyToOpen();
    } else if (stack.stackStatus == StackStatus::Ads) {
        // The ad role moves on first, so the board never loses its ad stack to a sale.
        if (adsController)
            adsController->SetNextAdStack();
        stack.SetReadyToOpen();
    }
}

void StackService::UnlockStacksForLevel(const Stacks* stacks, int unlockedCoin,
                                        const LevelSetup* levelSetup, AdsMain* adsController) {
    if (!stacks || !levelSetup)
        return;
    const long long last = static_cast<long long>(unlockedCoin) - levelSetup->levelCoin;
    // With unlockedCoin 15 and levelCoin 9 the first seven stacks are offered; a coin below
    // levelCoin gives a count of 0 or less and offers none. The wide type keeps the subtraction
    // from overflowing.
    const long long count = std::min<long long>(last + 1, static_cast<long long>(stacks->size()));
    for (long long i = 0; i < count; ++i)
        if (StackMain* stack = (*stacks)[static_cast<size_t>(i)].get())
            Offer(*stack, adsController);
}

void StackService::UpdateNextStackUnlock(const Stacks* stacks, AdsMain* adsController) {
    if (!stacks || stacks->empty())
        return;
    const StackMain* adStack = adsController ? adsController->adsStack.get() : nullptr;
    // The search also gives 0 when no stack is open, so position 1 is then offered.
    const size_t next = static_cast<size_t>(GetLastOpenStackIndex(stacks, adStack)) + 1;
    if (next >= stacks->size())
        return;
    if (StackMain* stack = (*stacks)[next].get())
        Offer(*stack, adsController);
}

int StackService::GetLastOpenStackIndex(const Stacks* stacks, const StackMain* adStack) {
    if (!stacks)
        return 0;
    for (int i = static_cast<int>(stacks->size()) - 1; i >= 0; --i) {
        const StackMain* stack = (*stacks)[static_cast<size_t>(i)].get();
        if (stack && stack != adStack && stack->stackStatus == StackStatus::Open)
            return i;
    }
    return 0;
}
