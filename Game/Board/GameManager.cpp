/*
 * Runs the board: it deals coins, collects stacks for merging, offers the shuffle and sets the
 * price of a deal. A deal goes through CreatNewDeal, which charges the price, draws coin groups
 * from NewCoinProbability and spreads them over the open stacks. Stacks ready to merge gather in
 * stacksForMerge until BtnMergeStack hands them to MergeService. Update brings the buttons in line
 * with this state every frame; isShuffle, set when a deal finds no open stack, locks the deal
 * button until a merge or a fresh board clears it.
 */
#include "Game/Board/GameManager.h"

#include <algorithm>

#include "Deposit/Panels/DepositInfoUI.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Settings/Settings.h"
#include "Game/AdStack/AdsMain.h"
#include "Game/Board/CoinCatalog.h"
#include "Game/Board/MergeService.h"
#include "Game/Board/UIService.h"
#include "Game/Levels/LevelSetup.h"
#include "Game/Levels/StackService.h"
#include "Net/Config/FunctionDefine.h"
#include "Shell/Feedback/AudioManager.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/SceneRefs.h"
#include "Shell/Screens/UiManager.h"
#include "Shell/Tutorial/TutorialMain.h"
#include "Util/DebugLog.h"
#include "Util/StoredKeys.h"

using engine::GameObject;
using engine::Settings;

namespace {
const std::string kFirstGameKey{StoredKeys::FirstGame};

AdsMain* Ads() {
    return SceneRef(&UiManager::adsMain);
}
void LowVibrate() {
    if (AudioManager::IsVibrateOn() && AudioManager::Instance)
        AudioManager::Instance->LowVibrate();
}
}  // namespace

// Built on the first call and then shared. Row 1 must stay: CommodityOf falls back on it with
// at(1), which throws when the key is missing.
const std::map<int, ProductData>& GameManager::ProductDataDicts() {
    static const std::map<int, ProductData> table{
        {1, {1, 500, 5.0, 1, "1"}},     {2, {2, 1000, 10.0, 2, "2"}},
        {3, {3, 2000, 20.0, 3, "3"}},   {4, {4, 5000, 50.0, 4, "4"}},
        {5, {5, 10000, 100.0, 5, "5"}}, {6, {6, 20000, 200.0, 6, "6"}},
        {7, {7, 50000, 500.0, 7, "7"}},
    };
    return table;
}

Commodity GameManager::CommodityOf(int index) {
    const auto& table = ProductDataDicts();
    auto entry = table.find(index);
    // An unknown index becomes product 1, so the commodity's id can differ from the index asked
    // for.
    const ProductData& product = entry == table.end() ? table.at(1) : entry->second;
    Commodity commodity;
    commodity.id = product.index;
    commodity.amount = product.amount;
    commodity.extra_items["2"] = double(product.coinCount);
    commodity.productId = product.productStr;
    // OnChargeSuccess pays out this field, so it has to hold the coin count.
    commodity.posision = product.coinCount;
    return commodity;
}

void GameManager::BuyProduct(int index) {
    // Only opens the panel; the coins are added later, when OnChargeSuccess is called.
    if (DepositInfoUI::Instance)
        DepositInfoUI::Instance->Show(CommodityOf(index));
}

// ---- Per frame ----

namespace {
using ChargeHandler = CallbackHandler<const Commodity&>;

// Removing first keeps a board that starts again from being registered twice.
void RegisterChargeHandlers(GameManager& board, bool add) {
    FunctionDefine* config = FunctionDefine::Instance;
    if (!config)
        return;
    // Built anew on each call from the same board, method and name, so that Remove can match a
    // handler added earlier.
    const auto success =
        ChargeHandler::Of(&board, &GameManager::OnChargeSuccess, "OnChargeSuccess");
    const auto failure = ChargeHandler::Of(&board, &GameManager::OnChargeFailed, "OnChargeFailed");
    config->chargeSuccessCallBackParams1.Remove(success);
    config->chargeFailCallBackParams1.Remove(failure);
    if (!add)
        return;
    config->chargeSuccessCallBackParams1.Add(success);
    config->chargeFailCallBackParams1.Add(failure);
}
}  // namespace

void GameManager::Start() {
    // Only a deal offers the shuffle; one offered before the first deal would let a new player
    // clear the tutorial board, with no deal allowed to refill it.
    UIService::ApplyShuffleState(false, shuffleBtn.get());
    RegisterChargeHandlers(*this, true);
}

void GameManager::OnDestroy() {
    // The handlers point at this board, so they have to leave the shared config before the board
    // is gone.
    RegisterChargeHandlers(*this, false);
}

void GameManager::OnChargeSuccess(const Commodity& commodity) {
    DebugLog::Log("GameManager OnChargeSuccess index = " + std::to_string(commodity.id));
    Extensions::ScoreAdder(commodity.posision, 0.5f, true, 0);
}

void GameManager::OnChargeFailed(const Commodity& commodity) {
    DebugLog::Log("GameManager OnChargeFailed index = " + std::to_string(commodity.id));
}

void GameManager::Update() {
    UIService::SetButtonInteractable(mergeBtn.get(), !stacksForMerge.empty());
    if (UiManager::IsPlaying() && once) {
        // Done once, in the first frame of play. A stored FirstGame of 0 brings the tutorial
        // board, and SetTutoDeal then stores 1, so later games skip it.
        once = false;
        if (Settings::GetInt(kFirstGameKey, 0) == 0)
            SetTutoDeal();
        CheckForNewStack();
    }
    CheckDealPrice();
    StackService::UpdateNextStackUnlock(&allStack, Ads());
    UpdateBoardButtons();
    // A shuffle clears the board, stacks waiting to merge included: it stays hidden while any
    // wait, whichever step above offered it.
    if (!stacksForMerge.empty())
        UIService::ApplyShuffleState(false, shuffleBtn.get());
}

// Switches the price between baseDealPrice and 0, so that a player short of coins can still deal.
// With a base of 100 and 30 coins, the price drops to 0 and stays there until the total reaches
// 100, when the last branch brings it back. This has to follow the player's total every frame,
// because CreatNewDeal refuses a deal that costs more than the player has.
void GameManager::CheckDealPrice() {
    if ((!dealAdBtn || !dealAdBtn->activeSelf()) && dealBtn)
        dealBtn->gameObject()->SetActive(true);
    const int total = UiManager::TotalCoins();
    if (total >= newDealPrice && newDealPrice >= 1) {
        UIService::ShowDeal(dealBtn.get(), dealAdBtn.get(), true);
    } else if (total < newDealPrice && newDealPrice > 0) {
        UIService::ShowDeal(dealBtn.get(), dealAdBtn.get(), true);
        newDealPrice = 0;
    } else {
        UIService::ShowDeal(dealBtn.get(), dealAdBtn.get(), true);
        newDealPrice = total >= baseDealPrice ? baseDealPrice : 0;
    }
    UIService::SetPriceLabel(dealPriceTxt.get(), iconObject.get(), newDealPrice);
}

void GameManager::UpdateBoardButtons() {
    if (!dealBtn)
        return;
    if (isShuffle) {
        // The button's own state marks the change, so the shuffle is offered once on entering this
        // mode and not again every frame.
        if (dealBtn->interactable) {
            engine::Log::Info("Isshuffle");
            dealBtn->interactable = false;
            UIService::ApplyShuffleState(true, shuffleBtn.get());
        }
        return;
    }
    const TutorialMain* tutorial = SceneRef(&UiManager::tutorialMain);
    // A missing tutorial counts as a finished one; otherwise the deal button could never be
    // unlocked.
    const bool tutoDone = !tutorial || tutorial->tutoDone;
    if (!dealBtn->interactable && tutoDone) {
        engine::Log::Info("Isshuffle False");
        dealBtn->interactable = true;
        // Runs only when the button goes from locked to unlocked. Done every frame, it would hide
        // a shuffle that CreatNewDeal has just offered.
        UIService::ApplyShuffleState(false, shuffleBtn.get());
    }
}

// ---- Deals ----

void GameManager::BtnDealNew() {
    TutorialMain* tutorial = SceneRef(&UiManager::tutorialMain);
    // The tutorial can hold back a deal until its turn comes; this gate stands before anything is
    // charged.
    if (tutorial && !tutorial->CanDoThisTask("DEAL"))
        return;
    if (tutorial)
        tutorial->TutoTaskComplete("DEAL", 15, false);
    CreatNewDeal();
    LowVibrate();
}

// Returns one zero-based coin value per group, in random order.
std::vector<int> GameManager::NewCoinProbability() {
    const int open = static_cast<int>(std::count_if(allStack.begin(), allStack.end(), [](auto& s) {
        return s && s->stackStatus == StackStatus::Open;
    }));
    // With no open stack there is nothing to deal onto. The empty result makes CreatNewDeal place
    // nothing, and isShuffle makes UpdateBoardButtons lock the deal button.
    if (open == 0) {
        isShuffle = true;
        return {};
    }
    const int k = open - 1;
    // One group fewer than there are open stacks, but at least one: 5 open stacks give 4 groups, 2
    // or 1 give a single group.
    const int n = k <= 1 ? 1 : k;
    const LevelSetup* levels = SceneRef(&UiManager::levelSetup);
    const std::vector<int> empty;
    const std::vector<int>& source = levels ? levels->sourceArray : empty;
    // Never the highest discovered number itself: the player has to make that one.
    const int highest = unlockedCoin - 2;
    std::vector<int> values;
    for (int j = 0; j < n; ++j) {
        // When the level's list is shorter than the number of groups, its last entry repeats: {0,
        // 1, 2} for five groups gives 0, 1, 2, 2, 2.
        const int raw = source.empty() ? 0 : source[std::min<size_t>(j, source.size() - 1)];
        // Values are one below the coin's number. With unlockedCoin 5 the limit is 3, which
        // becomes Coin4; with unlockedCoin 1 it is -1, and the lower bound of 0 still gives Coin1.
        values.push_back(std::max(0, std::min(raw, highest)));
    }
    std::vector<int> result(n, 0);
    std::vector<int> freePositions;
    for (int i = 0; i < n; ++i)
        freePositions.push_back(i);
    // Each value goes to a random position that is still free, so the order changes but no value
    // is lost or repeated.
    for (int value : values) {
        const int pick = engine::Random::Range(0, static_cast<int>(freePositions.size()));
        result[freePositions[pick]] = value;
        freePositions.erase(freePositions.begin() + pick);
    }
    return result;
}

namespace {

// A deal of two or more groups leaves at most one open stack out: each open stack in turn is
// left out four times in ten until one is.
struct FirstStackSkip {
    bool decided = false;
    bool skipped = false;

    bool Skips(size_t groups) {
        if (groups < 2 || skipped)
            return false;
        // A failed draw leaves decided false, so the next stack draws again. The first stack is
        // left out with a chance of 0.4, the second with 0.6 * 0.4 = 0.24, and so on; with bad
        // luck every time, none is.
        if (!decided)
            decided = engine::Random::Range(0, 10) < 4;
        skipped = decided;
        return decided;
    }
};

// Puts one to four coins of a group on a stack with free slots, above level 0 sometimes on a
// gray coin. False when the stack had no room, so the group waits for the next stack.
bool DealGroupOnto(GameManager& gm, StackMain& stack, int group, int freeHere, int level) {
    const int e = std::min(freeHere, 4);
    if (e <= 0)
        return false;
    const int count = e == 1 ? 1 : engine::Random::Range(1, e);
    // The gray coin needs space for itself, the group and three more coins: with 2 coins to deal,
    // 6 free slots are enough and 5 are not.
    if (level > 0 && count + 3 < freeHere && engine::Random::Range(0, 10) < 4)
        stack.AddGrayCoin();
    const std::string name = "Coin" + std::to_string(group + 1);
    // A name that is not in the catalogue gives index 0, so the group falls back on the first
    // template.
    const int index = CoinCatalog::GetCoinIndex(gm.allCoins, name);
    const CoinNo coinNo = index < static_cast<int>(gm.allCoins.size()) && gm.allCoins[index]
                              ? gm.allCoins[index]->coinNo
                              : CoinNo::Coin1;
    // Each coin of the group gets spawnSpeed more delay than the one before, so they arrive in
    // turn.
    for (int k = 0; k < count; ++k)
        stack.AddCoin(coinNo, false, gm.moveSpeed + gm.spawnSpeed * k, gm.spawnPosRot);
    return true;
}

}  // namespace

void GameManager::CreatNewDeal() {
    if (UiManager::TotalCoins() < newDealPrice)
        return;
    // The selection is dropped first, so that no coin stays lifted while the stacks change under
    // it.
    if (isSelected && selectedStack)
        selectedStack->DeselectCoins();
    selectedStack = nullptr;
    isSelected = false;
    Extensions::ScoreRemover(newDealPrice);
    const std::vector<int> groups = NewCoinProbability();
    const int level = Settings::GetInt(std::string(StoredKeys::Level), 0);
    size_t g = 0;
    int freeSlots = 0;
    FirstStackSkip skip;
    for (auto& ref : allStack) {
        StackMain* stack = ref.get();
        if (!stack || stack->stackStatus != StackStatus::Open)
            continue;
        const int freeHere = maxCoininStack - stack->stackedCoinsTotal();
        // Counted before the new coins go on and before the skip test, so a stack that is left out
        // still adds its free slots.
        freeSlots += freeHere;
        if (skip.Skips(groups.size()))
            continue;
        if (g >= groups.size())
            break;
        // The next group comes up only after a stack has taken the current one; a full stack
        // passes it on. Groups still left after the last stack are dropped.
        if (DealGroupOnto(*this, *stack, groups[g], freeHere, level) && ++g == groups.size())
            break;
    }
    // Fewer than 6 free slots among the stacks visited offers the shuffle: 2 + 3 does, 2 + 4 does
    // not.
    UIService::ApplyShuffleState(freeSlots < 6, shuffleBtn.get());
    if (dealPriceTxt)
        dealPriceTxt->text = std::to_string(newDealPrice);
    if (iconObject)
        iconObject->SetActive(true);
}

void GameManager::StartNewDeal() {
    for (auto& stack : allStack) {
        if (!stack)
            continue;
        const StackStatus s = stack->stackStatus;
        // Stacks with any other status keep their coins.
        if (s == StackStatus::Open || s == StackStatus::Merge || s == StackStatus::Full)
            stack->RemoveAllCoins();
    }
    for (int i = 0; i < 2; ++i) {
        // Refunded before it is charged: both deals of a fresh board are free.
        Extensions::ScoreAdder(newDealPrice, 0, true, 0);
        CreatNewDeal();
    }
    // The listed stacks have just been emptied, so they must not stay queued for a merge. Clearing
    // isShuffle then lets UpdateBoardButtons unlock the deal button.
    stacksForMerge.clear();
    isShuffle = false;
    Settings::SetInt(kFirstGameKey, 1);
}

void GameManager::SetTutoDeal() {
    struct Fill {
        size_t stack;
        CoinNo coinNo;
        int count;
    };
    // Moving the three Coin1 from stack 0 onto stack 2 fills it with ten Coin1.
    const Fill board[] = {{tutoPickStack, CoinNo::Coin2, 5},
                          {tutoPickStack, CoinNo::Coin1, 3},
                          {1, CoinNo::Coin2, 3},
                          {tutoDropStack, CoinNo::Coin1, 7}};
    for (const Fill& fill : board) {
        if (fill.stack >= allStack.size() || !allStack[fill.stack])
            continue;
        for (int i = 0; i < fill.count; ++i)
            allStack[fill.stack]->AddCoin(fill.coinNo, true, 0, spawnPosRot);
    }
    stacksForMerge.clear();
    isShuffle = false;
    Settings::SetInt(kFirstGameKey, 1);
}

void GameManager::BtnShuffle() {
    // Hidden before the new deals, not after, because CreatNewDeal may offer the shuffle again.
    UIService::ApplyShuffleState(false, shuffleBtn.get());
    Extensions::ScoreAdder(50, 0, true, 0);
    StartNewDeal();
}

// ---- Merge ----

void GameManager::AddStackForMerge(StackMain* stack) {
    stacksForMerge.push_back(stack);
    // Set at once, without waiting for the next Update. The shuffle goes too, as it would clear
    // the stack that was just queued.
    UIService::SetButtonInteractable(mergeBtn.get(), true);
    UIService::ApplyShuffleState(false, shuffleBtn.get());
}

void GameManager::BtnMergeStack() {
    TutorialMain* tutorial = SceneRef(&UiManager::tutorialMain);
    if (tutorial && !tutorial->CanDoThisTask("MERGE"))
        return;
    if (tutorial)
        tutorial->TutoTaskComplete("MERGE", 1, false);
    // An empty list skips the merge but not the steps below, which still leave the shuffle mode.
    // rewardMul is 2 while AdsMain's double reward runs, otherwise 1 after it has ended.
    if (!stacksForMerge.empty())
        MergeService::MergeStacks(stacksForMerge, mergeReward, rewardMul, mergeComboTxt.get(),
                                  this);
    CheckForNewStack();
    // Emptied only after MergeStacks has worked through it; the next Update then turns the merge
    // button off.
    stacksForMerge.clear();
    isShuffle = false;
    UIService::ApplyShuffleState(false, shuffleBtn.get());
}
