/*
 * Checks the path from a full stack of equal coins, through the merge button, to the two coins
 * that replace it. Stacks are stored before the launch because the board reads them at its start,
 * where ten equal coins put a stack into the manager's merge queue. A click pays and empties the
 * queue at once, while the new coins come only after the collapse, so the tests check money first
 * and coins after stepping simulated time.
 */
#include <gtest/gtest.h>

#include "Game/Board/GetCoinAnim.h"
#include "Support/BoardTestHost.h"

namespace {

using Names = std::vector<std::string>;

class MergeTest : public ReturningPlayerBoardTest {
  protected:
    GameManager& gm() { return host.manager(); }
};

TEST_F(MergeTest, TenEqualCoinsBecomeTwoOfTheNextNumberAndPayTheReward) {
    host.StoreStack(0, Names(10, "Coin4"));
    host.Launch();
    // Pins the starting point, so that the 5 read at the end is known to come from the merge and
    // not from the restore.
    ASSERT_EQ(gm().unlockedCoin, 4);
    const int before = host.coins();
    host.ClickMerge();
    EXPECT_EQ(host.coins(), before + 15);
    EXPECT_TRUE(gm().stacksForMerge.empty());
    EXPECT_EQ(host.stack(0).stackStatus, StackStatus::Merge) << "until the coins have collapsed";
    host.Seconds(0.8);
    EXPECT_EQ(host.Coins(0), (Names{"Coin5", "Coin5"}));
    EXPECT_EQ(host.stack(0).stackStatus, StackStatus::Open);
    EXPECT_EQ(gm().unlockedCoin, 5) << "Coin5 was discovered by the merge";
    EXPECT_EQ(host.StoredSlots(0)[1], "Coin5");
    EXPECT_EQ(host.StoredSlots(0)[2], "NoCoin");
    EXPECT_FALSE(gm().mergeBtn->interactable);
}

TEST_F(MergeTest, TheMergedStackIgnoresTapsUntilItsNewCoinsArrive) {
    host.StoreStack(0, Names(10, "Coin2"));
    host.Launch();
    host.ClickMerge();
    // The stack still has its Merge status here although it has already left the queue, so the
    // status, not the queue, has to block this tap.
    host.Tap(0);
    EXPECT_FALSE(gm().isSelected);
    host.Seconds(0.8);
    host.Tap(0);
    EXPECT_TRUE(gm().isSelected);
    EXPECT_EQ(gm().selectedCoinNumber, 2);
}

TEST_F(MergeTest, ThreeStacksAtOncePayACombo) {
    for (int i = 0; i < 3; ++i)
        host.StoreStack(i, Names(10, "Coin" + std::to_string(i + 1)));
    host.Launch();
    ASSERT_EQ(gm().stacksForMerge.size(), 3u);
    engine::Text& banner = *gm().mergeComboTxt;
    // Hidden by hand so that the check at 0.9 s does not depend on how the scene starts the
    // banner.
    banner.gameObject()->SetActive(false);
    const int before = host.coins();
    host.ClickMerge();
    // Three stacks at 15 each plus one combo bonus of 15 make 60.
    EXPECT_EQ(host.coins(), before + 3 * 15 + 15);
    EXPECT_EQ(banner.text, "COMBO X3");
    // The waits add up from the click: hidden at 0.9 s, shown at 1.1 s, still shown at 2.9 s and
    // hidden again at 3.1 s. The banner therefore appears about one second in and stays for about
    // two.
    host.Seconds(0.9);
    EXPECT_FALSE(banner.gameObject()->activeSelf());
    host.Seconds(0.2);
    EXPECT_TRUE(banner.gameObject()->activeSelf());
    host.Seconds(1.8);
    EXPECT_TRUE(banner.gameObject()->activeSelf());
    host.Seconds(0.2);
    EXPECT_FALSE(banner.gameObject()->activeSelf());
    EXPECT_EQ(host.Coins(0), (Names{"Coin2", "Coin2"}));
    EXPECT_EQ(host.Coins(1), (Names{"Coin3", "Coin3"}));
    EXPECT_EQ(host.Coins(2), (Names{"Coin4", "Coin4"}));
}

TEST_F(MergeTest, TheDoubleRewardDoublesEachStackButNotTheComboBonus) {
    host.StoreStack(0, Names(10, "Coin1"));
    host.StoreStack(1, Names(10, "Coin2"));
    host.Launch();
    gm().rewardMul = 2;
    const int before = host.coins();
    host.ClickMerge();
    // Each stack pays 15 * 2 = 30 and the bonus stays 15, which gives 75; doubling the bonus as
    // well would give 90.
    EXPECT_EQ(host.coins(), before + 2 * 30 + 15);
}

TEST_F(MergeTest, AMergeShowsItsRewardAsAPopupThatRisesAndGoes) {
    host.StoreStack(0, Names(10, "Coin2"));
    host.Launch();
    gm().rewardMul = 2;
    host.ClickMerge();
    // Searches afresh on each call and includes inactive objects, since a new popup starts hidden.
    // Popups already marked for destruction are left out, so an empty result means they are gone
    // or going.
    auto popups = [&] {
        std::vector<GetCoinAnim*> found;
        for (auto* anim :
             host.engine().Find("PersistentCanvas")->GetComponentsInChildren<GetCoinAnim>(true))
            if (!anim->gameObject()->IsDestroyRequested())
                found.push_back(anim);
        return found;
    };
    // Measured from the click, the popup is placed but hidden at 0.45 s, visible at 1.05 s, higher
    // at 2.05 s and gone by 3.35 s. The pointer taken here must not be used after that last step.
    host.Seconds(0.45);
    ASSERT_EQ(popups().size(), 1u);
    GetCoinAnim* popup = popups()[0];
    EXPECT_FALSE(popup->gameObject()->activeSelf()) << "shown half a second after it is placed";
    EXPECT_EQ(popup->coin, 30);
    host.Seconds(0.6);
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    EXPECT_EQ(popup->coinTxt->text, "+30");
    const float shownAt = popup->transform()->position().y;
    host.Seconds(1);
    EXPECT_GT(popup->transform()->position().y, shownAt);
    host.Seconds(1.3);
    EXPECT_TRUE(popups().empty());
}

TEST_F(MergeTest, ALevelChangeDuringTheCollapseAddsNoOldCoins) {
    host.StoreStack(0, Names(10, "Coin2"));
    host.Launch();
    host.ClickMerge();
    // The level changes after the click has paid but before the collapse ends, so the two Coin3
    // that would normally arrive must be dropped and the stack left empty and usable.
    engine::Settings::SetInt("Level", 1);
    host.Seconds(0.8);
    EXPECT_TRUE(host.stack(0).stackedCoins.empty());
    EXPECT_EQ(host.stack(0).stackStatus, StackStatus::Open);
}

TEST_F(MergeTest, TheMergeButtonWorksOnlyWhileStacksWait) {
    host.StoreStack(0, Names(9, "Coin2"));
    host.StoreStack(1, {"Coin2"});
    host.Launch();
    EXPECT_FALSE(gm().mergeBtn->interactable);
    const int before = host.coins();
    host.ClickMerge();
    EXPECT_EQ(host.coins(), before);
    // Carries the single Coin2 onto the nine others, which makes the tenth equal coin and queues
    // the stack.
    host.Tap(1);
    host.Tap(0);
    ASSERT_EQ(host.stack(0).stackStatus, StackStatus::Merge);
    host.Frames(1);
    EXPECT_TRUE(gm().mergeBtn->interactable);
    EXPECT_FALSE(gm().shuffleBtn->gameObject()->activeSelf()) << "no shuffle while a merge waits";
    host.ClickMerge();
    EXPECT_EQ(host.coins(), before + 15);
}

}  // namespace

namespace {

TEST(MergeQueueTest, AQueuedStackClearedBeforeTheButtonPaysNothing) {
    BoardTestHost host;
    host.StoreReturningPlayer();
    host.StoreStack(0, Names(10, "Coin2"));
    host.StoreStack(1, Names(10, "Coin3"));
    host.Launch();
    ASSERT_EQ(host.manager().stacksForMerge.size(), 2u);
    host.stack(0).NextLevelAnim();
    // Read after the clearing, because a level end pays a reward of its own. If the cleared stack
    // still counted, the click would pay 15 + 15 + 15 = 45 instead of 15.
    const int before = host.coins();
    host.ClickMerge();
    EXPECT_EQ(host.coins(), before + 15) << "one stack merged, no combo";
    host.Seconds(0.8);
    EXPECT_TRUE(host.stack(0).stackedCoins.empty());
    EXPECT_EQ(host.Coins(1), (Names{"Coin4", "Coin4"}));
}

}  // namespace
