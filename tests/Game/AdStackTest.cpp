/*
 * Plays the running game through taps, button clicks and simulated time, then checks stack states,
 * coin totals and stored settings. A rented stack moves through a cycle: offered as Ads, Open
 * while its minute runs, emptied into a free open stack, then offered again. The tests share one
 * fixture whose accessors reach the live scene, and they steer the emptying by deciding which open
 * stacks hold coins. The rest covers the timed double reward, the paid shuffle, the gift buttons,
 * the periodic play bonus and the short-lived coin tokens. Time limits are probed just before and
 * just after they fall due.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "App/GameHost.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Engine/UI/Button.h"
#include "Game/AdStack/AdsCoins.h"
#include "Game/AdStack/AdsMain.h"
#include "Game/Board/GameManager.h"
#include "Shell/Screens/UiManager.h"
#include "Shell/Tutorial/TutorialMain.h"
#include "Support/GameFixture.h"

using engine::Settings;

namespace {

// The whole game on the manual clock, with the tutorial already done so play is free.
class AdStackTest : public GameFixture {
  protected:
    void SetUp() override { Start(5, 10); }
    // Looked up through UiManager::Instance on each call, as board() is too, so a test that
    // relaunches the host reads the new scene instead of a reference kept from the old one.
    AdsMain& ads() { return *UiManager::Instance->adsMain; }
    GameManager& board() { return *UiManager::Instance->gameManager; }
    StackMain& stack(int i) { return *board().allStack[i]; }
    void Click(const char* path) { ClickPath(path, 2); }
    // Empties every open stack but the rented one, so the emptying has somewhere to go
    // exactly when the test wants it.
    void FillOpenStacks() {
        // Stack 5 is the rented one and is skipped, as are closed stacks and those that already
        // hold coins. One Coin1 is enough, since a stack must be quite empty to receive the rented
        // coins.
        for (int i = 0; i < 12; ++i)
            if (i != 5 && stack(i).stackStatus == StackStatus::Open &&
                stack(i).stackedCoinsTotal() == 0)
                stack(i).AddCoin(CoinNo::Coin1, true, 0, stack(i).GetLastCoinPosRot());
    }
};

// curAdsStack is a position in adsStacks, not a stack number: position 0 means stack 5, position 1
// stack 6, and position 2 stack 7.
TEST_F(AdStackTest, FirstLevelOffersTheFirstConfiguredStackForRent) {
    EXPECT_EQ(ads().adsStacks, (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(ads().curAdsStack, 0);
    EXPECT_EQ(stack(5).stackStatus, StackStatus::Ads);

    ads().SetNextAdStack();
    EXPECT_EQ(stack(6).stackStatus, StackStatus::Ads);
    EXPECT_EQ(Settings::GetInt("curAdsStack"), 1);
    // Position 6 is the last of the seven entries, so the next step stores 7, with neither a wrap
    // to 0 nor a stop at 6.
    ads().curAdsStack = 6;
    ads().SetNextAdStack();
    EXPECT_EQ(Settings::GetInt("curAdsStack"), 7) << "stored even past the last position";

    ads().ResetForLevel(2);
    EXPECT_EQ(stack(7).stackStatus, StackStatus::Ads) << "each level starts at its own position";
    EXPECT_EQ(Settings::GetInt("curAdsStack"), 2);
    host_->Frames(2);
    // The position has to come back from the settings here, because the relaunch builds the scene
    // anew; stack 7 must again be the one on offer.
    host_->Relaunch();
    host_->Frames(10);
    EXPECT_EQ(ads().curAdsStack, 2);
    EXPECT_EQ(stack(7).stackStatus, StackStatus::Ads);
}

// Time running out and the stack being emptied are two separate steps. The rent ends at 60 s
// whatever the board looks like, but the coins wait until another open stack is empty.
TEST_F(AdStackTest, RentedStackIsEmptiedOneCoinPerTenthAfterItsTime) {
    ASSERT_TRUE(host_->TapObject(stack(5).gameObject()).ok());
    host_->Frames(2);
    ASSERT_TRUE(ads().isRentStack);
    EXPECT_EQ(stack(5).stackStatus, StackStatus::Open);
    // Two frames have already been taken off the 60 seconds, and the label shows whole seconds,
    // hence 59.
    EXPECT_EQ(stack(5).adsRentTxt->text, "59");
    // Must come before the time runs out: with an empty open stack on the board the coins would
    // leave at once, and the check that they stay would fail.
    FillOpenStacks();
    for (int i = 0; i < 3; ++i)
        stack(5).AddCoin(CoinNo::Coin4, true, 0, stack(5).GetLastCoinPosRot());
    ASSERT_EQ(stack(5).stackedCoinsTotal(), 3);

    host_->Seconds(60.1);
    EXPECT_FALSE(ads().isRentStack);
    EXPECT_EQ(stack(5).adsRentTxt->text, "0");
    host_->Seconds(1);
    EXPECT_EQ(stack(5).stackedCoinsTotal(), 3) << "no empty open stack: the coins stay";

    // Stack 1 empties: the rented coins fly there, one every 0.1 s, and renting is offered again.
    stack(1).RemoveAllCoins();
    host_->Frames(2);
    // The first coin leaves almost at once and the others follow 0.1 s apart, so this short wait
    // sees one moved. The 0.3 s after it covers the remaining two.
    host_->Seconds(0.05);
    EXPECT_EQ(stack(1).stackedCoinsTotal(), 1);
    host_->Seconds(0.3);
    EXPECT_EQ(stack(1).stackedCoinsTotal(), 3);
    EXPECT_EQ(stack(5).stackedCoinsTotal(), 0);
    EXPECT_EQ(stack(5).stackStatus, StackStatus::Ads);
}

// Covers the three phases in which the other ad stack can be tapped: while the rent runs, while
// the emptying waits for room, and after the first stack is on offer again. The tap takes effect
// in the last one.
TEST_F(AdStackTest, ASecondAdStackTappedDuringARentChangesNothing) {
    stack(6).SetAsAds();
    ASSERT_TRUE(host_->TapObject(stack(5).gameObject()).ok());
    host_->Seconds(10);
    ASSERT_TRUE(ads().isRentStack);
    ASSERT_TRUE(host_->TapObject(stack(6).gameObject()).ok());
    host_->Frames(2);
    EXPECT_EQ(ads().adsStack.get(), &stack(5));
    EXPECT_EQ(stack(6).stackStatus, StackStatus::Ads);
    // Ten seconds and a few frames of 60 are gone, leaving a little under 50. A countdown
    // restarted by the second tap would read 59.
    EXPECT_EQ(stack(5).adsRentTxt->text, "49") << "the first countdown runs on";

    // Past its time, with nowhere to empty to: a tap on the other ad stack still does nothing.
    FillOpenStacks();
    // Gives the emptying something to move. With the other open stacks filled, this coin keeps the
    // rent in its emptying phase for the tap below.
    stack(5).AddCoin(CoinNo::Coin4, true, 0, stack(5).GetLastCoinPosRot());
    host_->Seconds(50.2);
    ASSERT_TRUE(ads().IsEmptying());
    ASSERT_TRUE(host_->TapObject(stack(6).gameObject()).ok());
    host_->Frames(2);
    EXPECT_EQ(stack(6).stackStatus, StackStatus::Ads);
    EXPECT_EQ(ads().adsStack.get(), &stack(5));

    stack(1).RemoveAllCoins();
    host_->Seconds(0.5);
    EXPECT_EQ(stack(1).stackedCoinsTotal(), 1);
    EXPECT_EQ(stack(5).stackStatus, StackStatus::Ads) << "the first stack is offered again";
    ASSERT_TRUE(host_->TapObject(stack(6).gameObject()).ok());
    host_->Frames(2);
    EXPECT_EQ(stack(6).stackStatus, StackStatus::Open) << "once it is over, renting works again";
    EXPECT_TRUE(ads().isRentStack);
}

// The price is tested from both sides: 199 coins buy nothing and stay untouched, while 200 are
// taken in full. During the minute the banner replaces the button and rewardMul is 2; afterwards
// each of these is put back.
TEST_F(AdStackTest, DoubleRewardCostsTwoHundredAndRunsSixtySeconds) {
    UiManager::SetTotalCoins(199);
    Click("Canvas/Play/DoubleRewardBtn");
    EXPECT_FALSE(ads().isDoubleReward);
    EXPECT_EQ(UiManager::TotalCoins(), 199);

    UiManager::SetTotalCoins(200);
    Click("Canvas/Play/DoubleRewardBtn");
    ASSERT_TRUE(ads().isDoubleReward) << "exactly the price is enough";
    EXPECT_EQ(UiManager::TotalCoins(), 0);
    EXPECT_EQ(board().rewardMul, 2);
    EXPECT_EQ(ads().rewSecText->text, "00:59");
    EXPECT_TRUE(host_->engine().Find("Canvas/Play/DoubleRewardBanner")->activeSelf());
    EXPECT_FALSE(ads().doubleRewardBtn->gameObject()->activeSelf());
    host_->Seconds(30);
    // Half of the 60 seconds gives a fill of 0.5. The tolerance of 0.05 equals 3 s, which absorbs
    // the frames spent on the click.
    EXPECT_NEAR(ads().fillBar->fillAmount, 0.5f, 0.05f);

    host_->Seconds(30.1);
    EXPECT_FALSE(ads().isDoubleReward);
    EXPECT_EQ(board().rewardMul, 1);
    EXPECT_TRUE(ads().doubleRewardBtn->gameObject()->activeSelf());
    EXPECT_TRUE(ads().doubleRewardBtn->interactable);
    EXPECT_FALSE(host_->engine().Find("Canvas/Play/DoubleRewardBanner")->activeSelf());
}

// The shuffle takes 100 and grants 50, so it needs 100 in hand although its net cost is 50: 120
// becomes 70, 70 is refused, and 100 becomes 50.
TEST_F(AdStackTest, CoinGiftsAndThePaidShuffle) {
    UiManager::SetTotalCoins(120);
    Click("Canvas/Play/ShuffleAdBtn");
    EXPECT_EQ(UiManager::TotalCoins(), 70) << "100 paid, 50 granted by the shuffle";
    Click("Canvas/Play/ShuffleAdBtn");
    EXPECT_EQ(UiManager::TotalCoins(), 70) << "too few coins: nothing happens";
    UiManager::SetTotalCoins(100);
    Click("Canvas/Play/ShuffleAdBtn");
    EXPECT_EQ(UiManager::TotalCoins(), 50) << "exactly the price is enough";
    // Puts the total back to a known 70, so that two gifts of 100 each give 170 and then 270.
    UiManager::SetTotalCoins(70);

    Click("Canvas/Play/CoinGiftBtn");
    EXPECT_EQ(UiManager::TotalCoins(), 170);
    Click("Canvas/Play/DealGiftBtn");
    EXPECT_EQ(UiManager::TotalCoins(), 270);
    EXPECT_EQ(ads().adShown, 0);
}

// The timer is kept in the settings and counts seconds of play. About 59.17 plus 1.1 passes 60,
// which pays 10 coins and starts the count again at roughly 0.27.
TEST_F(AdStackTest, BreakGiftEverySixtySecondsOfPlay) {
    const int start = UiManager::TotalCoins();
    host_->Seconds(59);
    EXPECT_EQ(UiManager::TotalCoins(), start);
    // The start-up frames of play count too.
    EXPECT_NEAR(Settings::GetFloat("adTimer"), 59.17, 0.05);
    host_->Seconds(1.1);
    EXPECT_EQ(UiManager::TotalCoins(), start + 10);
    EXPECT_FALSE(host_->engine().Find("ShellCanvas/BreakScreen")->activeSelf());
    EXPECT_LT(Settings::GetFloat("adTimer"), 1);
}

// A token is gone after 30 s untouched, or soon after a tap. The total is read before the first
// token appears, so the last check covers both endings.
TEST_F(AdStackTest, AdCoinTokenLivesThirtySecondsAndATapGrantsNothing) {
    const int start = UiManager::TotalCoins();
    ads().CreatAdCoins({}, {0, 1, -2}, {});
    host_->Frames(2);
    // Counts tokens among the scene roots. Templates are left out because a token's template can
    // carry the same component without being a token in play.
    auto tokens = [&] {
        int n = 0;
        for (auto* root : host_->engine().Roots())
            if (auto* t = root->GetComponent<AdsCoins>(); t && !root->IsTemplate())
                ++n;
        return n;
    };
    ASSERT_EQ(tokens(), 1);
    host_->Seconds(29.5);
    EXPECT_EQ(tokens(), 1);
    host_->Seconds(1);
    EXPECT_EQ(tokens(), 0);

    ads().CreatAdCoins({}, {0, 1, -2}, {});
    host_->Frames(2);
    for (auto* root : host_->engine().Roots())
        if (auto* t = root->GetComponent<AdsCoins>(); t && !root->IsTemplate())
            t->OnTap();
    host_->Frames(2);
    EXPECT_EQ(tokens(), 0);
    EXPECT_EQ(UiManager::TotalCoins(), start);
}

}  // namespace
