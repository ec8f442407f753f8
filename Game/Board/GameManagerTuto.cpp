#include <algorithm>
#include <string>

#include "Engine/Settings/Settings.h"
#include "Game/Board/GameManager.h"
#include "Game/Stacks/StackMain.h"
#include "Util/StoredKeys.h"

// What the first-game tutorial needs of the board. Its steps are taught on one fixed board; any
// other input (a shuffle, a bought stack, a deal gift, a stray pick-up, a restart that loses the
// held run) can leave a board on which the step shown cannot be done, and a tutorial that blocks
// the deal until its steps are done would then never end. The tutorial asks here each frame and
// lays the taught board again when the answer is no.

namespace {

// Stack states that take a dropped run and can fill up to a merge.
bool TakesCoins(const StackMain& stack) {
    return stack.stackStatus == StackStatus::Open;
}

// Number of equal coins on top of the stack.
int TopRun(const StackMain& stack) {
    const CoinNo top = stack.FindLastStackedCoin();
    int run = 0;
    for (auto it = stack.stackedCoins.rbegin(); it != stack.stackedCoins.rend(); ++it) {
        if (!*it || (*it)->coinNo != top)
            break;
        ++run;
    }
    return run;
}

// Dropping `count` coins of `coinNo` on `drop` leaves it with exactly a full stack of them.
bool DropFillsToMerge(const StackMain& drop, CoinNo coinNo, int count, int capacity) {
    if (!TakesCoins(drop) || coinNo == CoinNo::NoCoin || coinNo == CoinNo::GrayCoin || count <= 0)
        return false;
    const bool allEqual = std::all_of(drop.stackedCoins.begin(), drop.stackedCoins.end(),
                                      [coinNo](const auto& c) { return c && c->coinNo == coinNo; });
    return allEqual && drop.stackedCoinsTotal() + count == capacity;
}

}  // namespace

bool GameManager::IsTaughtBoardStep(const std::string& step) const {
    if (step == "MERGE")
        return true;
    for (size_t index : {tutoPickStack, tutoDropStack})
        if (index < allStack.size() && allStack[index] && !allStack[index]->tutorialName.empty() &&
            allStack[index]->tutorialName == step)
            return true;
    return false;
}

bool GameManager::TutorialStepReachable(const std::string& step) const {
    const StackMain* pick =
        tutoPickStack < allStack.size() ? allStack[tutoPickStack].get() : nullptr;
    const StackMain* drop =
        tutoDropStack < allStack.size() ? allStack[tutoDropStack].get() : nullptr;
    if (!pick || !drop)
        return true;
    // Before the taught board was first laid, or while stacks still read their stored coins,
    // the board says nothing yet.
    if (engine::Settings::GetInt(std::string(StoredKeys::FirstGame), 0) == 0 ||
        std::any_of(allStack.begin(), allStack.end(),
                    [](const auto& s) { return s && !s->IsSetUp(); }))
        return true;
    if (step == "MERGE")
        return std::any_of(stacksForMerge.begin(), stacksForMerge.end(),
                           [](const auto& s) { return s && s->stackStatus == StackStatus::Merge; });
    if (!pick->tutorialName.empty() && step == pick->tutorialName)
        return !isSelected && TakesCoins(*pick) &&
               DropFillsToMerge(*drop, pick->FindLastStackedCoin(), TopRun(*pick), maxCoininStack);
    if (!drop->tutorialName.empty() && step == drop->tutorialName)
        return isSelected && selectedStack && selectedStack.get() != drop &&
               selectedStack->HoldsRun(selectedCoinNo, selectedCoinNumber) &&
               DropFillsToMerge(*drop, selectedCoinNo, selectedCoinNumber, maxCoininStack);
    return true;
}

void GameManager::RelayTutoDeal() {
    if (isSelected && selectedStack)
        selectedStack->DeselectCoins();
    selectedStack = nullptr;
    isSelected = false;
    selectedCoinNumber = 0;
    for (auto& stack : allStack) {
        if (!stack)
            continue;
        const StackStatus s = stack->stackStatus;
        if (s == StackStatus::Open || s == StackStatus::Merge || s == StackStatus::Full)
            stack->RemoveAllCoins();
    }
    stacksForMerge.clear();
    SetTutoDeal();
}
