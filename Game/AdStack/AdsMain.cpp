/*
 * Grants the numbered rewards and runs three timers: the break gift, a stack's rent and the double
 * merge reward. A request passes through StartAd, which stores its number in adShown, to
 * GiveAdsRewards, which acts on the number and sets it back to 0. Renting takes longest:
 * RvStackClicked picks adsStack, UpdateRent counts it down, and the EmptyRentedStack routine then
 * moves its coins away over many frames. isRentStack and emptying_ together keep adsStack from
 * changing during that time.
 */
#include "Game/AdStack/AdsMain.h"

#include <climits>
#include <cstdio>
#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Settings/Settings.h"
#include "Game/AdStack/AdsCoins.h"
#include "Game/Board/CoinCatalog.h"
#include "Game/Board/GameManager.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/PersistentCanvas.h"
#include "Shell/Screens/UiManager.h"
#include "Shell/Tutorial/TutorialMain.h"
#include "Util/StoredRange.h"

using engine::Settings;

namespace {

// Looked up on every call instead of kept, so it works both before and after the screens are
// wired. It may return null, so callers check the result.
GameManager* Board() {
    if (UiManager::Instance && UiManager::Instance->gameManager)
        return UiManager::Instance->gameManager.get();
    // Before the screens have wired the board (the controller wakes while the scene is built).
    engine::GameObject* o = engine::Engine::Current().Find("GameManager");
    return o ? o->GetComponent<GameManager>() : nullptr;
}

void PlayCoinPart() {
    if (UiManager::Instance && UiManager::Instance->allCanvas.persistent)
        UiManager::Instance->allCanvas.persistent->PlayCoinPart();
}

// Accepts null, and skips SetActive when the state already fits, since UpdateDoubleReward calls it
// every frame.
void Show(engine::GameObject* object, bool on) {
    if (object && object->activeSelf() != on)
        object->SetActive(on);
}

// A stack that is not on the board counts as position 0, which gives the shortest delay in
// EmptyRentedStack.
int BoardPosition(const GameManager& board, const StackMain* stack) {
    for (size_t i = 0; i < board.allStack.size(); ++i)
        if (board.allStack[i].get() == stack)
            return static_cast<int>(i);
    return 0;
}

}  // namespace

void AdsMain::Awake() {
    // INT_MAX is passed as the upper limit, so a stored position past the end of adsStacks is
    // allowed; SetAdRoleAt then does nothing with it.
    curAdsStack = StoredRange::Clamp(std::string(curAdsStackKey), 0, 0, INT_MAX);
    SetAdRoleAt(curAdsStack);
}

StackMain* AdsMain::BoardStack(int position) const {
    GameManager* board = Board();
    if (!board || position < 0 || position >= static_cast<int>(board->allStack.size()))
        return nullptr;
    return board->allStack[position].get();
}

// Two look-ups: index picks an entry of adsStacks, and that entry is a position on the board. With
// adsStacks {4, 7}, index 1 gives the role to board stack 7. An index past the list is normal and
// stays silent, while an entry without a board stack is logged. The stack that had the role before
// is not touched here.
void AdsMain::SetAdRoleAt(int index) {
    if (index < 0 || index >= static_cast<int>(adsStacks.size()))
        return;
    if (StackMain* stack = BoardStack(adsStacks[index]))
        stack->SetAsAds();
    else
        engine::Log::Warning("AdsMain: no board stack at position " +
                             std::to_string(adsStacks[index]));
}

void AdsMain::StartAd(int number) {
    // Has to be set before GiveAdsRewards, which takes no argument and reads the number from here.
    adShown = number;
    if (UiManager::Instance && UiManager::Instance->tutorialMain)
        UiManager::Instance->tutorialMain->NoCoinTutoDone();
    GiveAdsRewards();
}

void AdsMain::RvStackClicked(StackMain* stack) {
    // One rent at a time, and the guard comes before `adsStack` moves: the running countdown
    // and the emptying routine both work on `adsStack`, so pointing it at a second ad stack
    // would leave the first one rented for good.
    if (isRentStack || emptying_)
        return;
    adsStack = stack;
    StartAd(Reward::RentStack);
}

void AdsMain::GiveAdsRewards() {
    GameManager* board = Board();
    switch (adShown) {
        case Reward::RentStack:
            // Tested again because StartAd can be called with RentStack directly, without the
            // guard in RvStackClicked. A running rent would otherwise have its clock set back to
            // 0.
            if (adsStack && !isRentStack) {
                adsStack->SetAsRented();
                _timeRent = 0;
                isRentStack = true;
            }
            break;
        case Reward::DoubleReward:
            GiveDoubleReward();
            break;
        case Reward::CoinGift:
            PlayCoinPart();
            Extensions::ScoreAdder(giftCoins, 5, true, 0);
            break;
        case Reward::PaidShuffle:
            // Coins and board are both checked before the charge, so nothing is paid when there is
            // no board to shuffle.
            if (UiManager::TotalCoins() >= shufflePrice && board) {
                Extensions::ScoreRemover(shufflePrice);
                board->BtnShuffle();
            }
            break;
        case Reward::DealGift:
            PlayCoinPart();
            Extensions::ScoreAdder(giftCoins, 2, true, 0);
            if (board)
                board->BtnDealNew();
            break;
        case Reward::AdCoinToken:
        default:
            break;
    }
    adShown = 0;
}

// Having exactly doubleRewardPrice coins is enough. The multiplier set on the board stays at 2
// until EndDoubleReward sets it back to 1.
void AdsMain::GiveDoubleReward() {
    // While one runs, a second purchase would only take the coins again.
    if (isDoubleReward || UiManager::TotalCoins() < doubleRewardPrice)
        return;
    Extensions::ScoreRemover(doubleRewardPrice);
    Show(sec60DoubleBtn.get(), false);
    isDoubleReward = true;
    _timeReward = 0;
    if (GameManager* board = Board())
        board->rewardMul = 2;
    if (doubleRewardBtn)
        doubleRewardBtn->interactable = false;
    Show(doubleRewScr.get(), true);
}

void AdsMain::InterstitialAdClosedEvent() {
    // Restarts the wait here too, so a call from outside UpdateBreakGift also puts the next gift a
    // full adsWaitTime away.
    time = 0;
    Show(adBreakScreenUi.get(), false);
    PlayCoinPart();
    Extensions::ScoreAdder(adsRewardCoin, 1, true, 0);
}

void AdsMain::Update() {
    const float dt = engine::Time::Delta();
    UpdateBreakGift(dt);
    UpdateRent(dt);
    UpdateDoubleReward(dt);
}

void AdsMain::UpdateBreakGift(float dt) {
    if (!UiManager::IsPlaying())
        return;
    // Only frames in play add to the wait; time spent in menus does not bring the gift closer.
    time += dt;
    if (time >= adsWaitTime) {
        engine::Log::Info("Here is inter Ads");
        time = 0;
        Show(adBreakScreenUi.get(), true);
        InterstitialAdClosedEvent();
    }
    Settings::SetFloat(std::string(adTimerKey), time);
}

void AdsMain::UpdateRent(float dt) {
    if (!isRentStack)
        return;
    _timeRent += dt;
    // The cast drops the fraction: with 59.5 seconds left the label reads 59, and it reads 0
    // during the whole last second.
    const int left = static_cast<int>(timeRent - _timeRent);
    if (adsStack && adsStack->adsRentTxt)
        adsStack->adsRentTxt->text = std::to_string(left);
    if (_timeRent >= timeRent) {
        _timeRent = 0;
        if (adsStack && adsStack->adsRentTxt)
            adsStack->adsRentTxt->text = "0";
        // Cleared before the emptying starts, so this countdown cannot run out twice. From then on
        // emptying_ is what stops RvStackClicked from replacing adsStack.
        isRentStack = false;
        ReadyToEmptyStack();
    }
}

void AdsMain::UpdateDoubleReward(float dt) {
    if (!isDoubleReward)
        return;
    _timeReward += dt;
    // Seconds left: 0.4 seconds into a 60-second reward, r is 59.6 and the text reads 00:59. The
    // last frame can overshoot and make r slightly negative; EndDoubleReward, called further down
    // in the same frame, puts the fill back to 0.
    const float r = static_cast<float>(doubleRewardTime) - _timeReward;
    char text[16];
    std::snprintf(text, sizeof text, "00:%02d", static_cast<int>(r));
    if (rewSecText)
        rewSecText->text = text;
    // The test avoids a division by zero when the length is set to 0.
    if (fillBar)
        fillBar->fillAmount = doubleRewardTime > 0 ? r / static_cast<float>(doubleRewardTime) : 0;
    if (doubleRewardBtn)
        Show(doubleRewardBtn->gameObject(), false);
    if (_timeReward >= static_cast<float>(doubleRewardTime))
        EndDoubleReward();
}

// Takes back the multiplier, the button lock and the banner that GiveDoubleReward and
// UpdateDoubleReward set.
void AdsMain::EndDoubleReward() {
    _timeReward = 0;
    if (fillBar)
        fillBar->fillAmount = 0;
    isDoubleReward = false;
    if (GameManager* board = Board())
        board->rewardMul = 1;
    if (doubleRewardBtn) {
        Show(doubleRewardBtn->gameObject(), true);
        doubleRewardBtn->interactable = true;
    }
    Show(doubleRewScr.get(), false);
}

void AdsMain::SetNextAdStack() {
    curAdsStack = StoredRange::SaturatedAdd(curAdsStack, 1, "curAdsStack");
    SetAdRoleAt(curAdsStack);
    // Stored so that Awake gives the role to the same entry after a restart.
    Settings::SetInt(std::string(curAdsStackKey), curAdsStack);
}

void AdsMain::ResetForLevel(int level) {
    curAdsStack = level;
    Settings::SetInt(std::string(curAdsStackKey), curAdsStack);
    SetAdRoleAt(level);
}

void AdsMain::ReadyToEmptyStack() {
    if (emptying_)
        return;
    StartRoutine(EmptyRentedStack());
}

engine::Routine AdsMain::EmptyRentedStack() {
    emptying_ = true;
    StackMain* target = nullptr;
    GameManager* board = nullptr;
    // The coins stay until a stack is empty and open to take them.
    while (true) {
        // Fetched again after each wait, because the board may have gone between frames.
        board = Board();
        if (!adsStack || !board)
            break;
        // An empty rented stack is itself the first empty open stack: nothing moves and it
        // offers renting again at once.
        for (auto& s : board->allStack)
            if (s && s->CanMoveThisStack()) {
                target = s.get();
                break;
            }
        if (target)
            break;
        co_await engine::NextFrame{};
    }
    if (target && adsStack) {
        // Counted once as the upper limit of steps; the checks inside the loop end it earlier when
        // coins or room run out.
        const int c = adsStack->stackedCoinsTotal();
        // One delay for all the coins, longer for targets further along the board. With moveSpeed
        // 0.5, spawnSpeed 0.1 and a target at position 3 it is 0.8 seconds.
        const float meshTime = board->moveSpeed + board->spawnSpeed * BoardPosition(*board, target);
        for (int j = 0; j < c; ++j) {
            // The player may take coins off the stack between steps, or destroy the target.
            if (!adsStack || !target || adsStack->stackedCoinsTotal() == 0 ||
                target->FindNoOfEmptyCoin() <= 0)
                break;
            // The last coin's number and place are read before MoveFromThisStack changes the
            // stack.
            target->AddCoin(adsStack->GetLastCoinNo(), false, meshTime,
                            adsStack->GetLastCoinPosRot());
            adsStack->MoveFromThisStack();
            co_await engine::WaitForSeconds{0.1};
        }
    }
    // Also reached when no board was found or the loop stopped early. The role comes back before
    // emptying_ is cleared, so renting opens only once the stack is ready for it.
    if (adsStack)
        adsStack->SetAsAds();
    emptying_ = false;
    co_await engine::EndOfFrame{};
}

void AdsMain::CreatAdCoins(engine::Vector3 /*p1*/, engine::Vector3 p2, engine::Vector3 /*p3*/) {
    GameManager* board = Board();
    if (!adsCoinPre || !board) {
        engine::Log::Warning("CreatAdCoins: no token template or no board");
        return;
    }
    engine::GameObject* copy =
        gameObject()->engine().Instantiate(*adsCoinPre, p2, adsCoinPre->transform().eulerAngles());
    auto* token = copy->GetComponent<AdsCoins>();
    if (!token) {
        engine::Log::Warning("CreatAdCoins: the token template has no AdsCoins");
        return;
    }
    token->adsMain = this;
    token->timer = adsCoinTimer;
    const std::string name = "Coin" + std::to_string(board->unlockedCoin);
    // An unlockedCoin of 5 looks for "Coin5". An unknown name gives index 0, so the token takes
    // the first entry's number; with an empty catalogue the size check fails and it keeps Coin1.
    const int index = CoinCatalog::GetCoinIndex(board->allCoins, name);
    if (index >= 0 && index < static_cast<int>(board->allCoins.size()) && board->allCoins[index])
        token->coinNo = board->allCoins[index]->coinNo;
}
