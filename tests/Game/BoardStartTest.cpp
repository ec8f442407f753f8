/*
 * Checks what the board holds after a start and how it gets there. A fresh player gets the fixed
 * tutorial layout on the first frame, a returning one gets the stored coins and lock states. The
 * tests act through taps and clicks on the host and read back coin names from bottom to top.
 * Several results appear a frame after the action, so frames are run before buttons or lock states
 * are checked.
 */
#include <gtest/gtest.h>

#include "Support/BoardTestHost.h"

namespace {

using Names = std::vector<std::string>;

TEST(BoardStartTest, AFreshStartLaysTheTutorialBoardOnItsFirstFrameInPlay) {
    BoardTestHost host;
    // Launched without running a frame, which shows that the layout is not laid during the launch
    // itself: FirstGame is still unset here and becomes 1 after one frame.
    host.Launch(0);
    EXPECT_FALSE(engine::Settings::HasKey("FirstGame"));
    host.Frames(1);
    EXPECT_EQ(host.Coins(0),
              (Names{"Coin2", "Coin2", "Coin2", "Coin2", "Coin2", "Coin1", "Coin1", "Coin1"}));
    EXPECT_EQ(host.Coins(1), (Names{"Coin2", "Coin2", "Coin2"}));
    EXPECT_EQ(host.Coins(2), Names(7, "Coin1"));
    EXPECT_EQ(engine::Settings::GetInt("FirstGame"), 1);
    EXPECT_EQ(host.StoredSlots(2)[6], "Coin1");
    // Seven coins fill slots 0 to 6, and NoCoin marks the first free slot after them.
    EXPECT_EQ(host.StoredSlots(2)[7], "NoCoin");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host.stack(i).stackStatus, StackStatus::Open);
    EXPECT_EQ(host.stack(3).stackStatus, StackStatus::ReadyToOpen);
    EXPECT_EQ(host.stack(5).stackStatus, StackStatus::Ads) << "the level's ad stack";
    for (int i : {4, 6, 7, 8, 9, 10, 11})
        EXPECT_EQ(host.stack(i).stackStatus, StackStatus::Lock) << "stack " << i;
    EXPECT_EQ(host.stack(0).tutorialName, "SELECT");
    EXPECT_EQ(host.stack(2).tutorialName, "MOVE");
    // Later frames leave the board alone.
    host.Frames(5);
    EXPECT_EQ(host.stack(0).stackedCoinsTotal(), 8);
}

// The three Coin1 on top of stack 0 are selected as one run. Added to the seven in stack 2 they
// make ten, which turns that stack's status to Merge, while the five Coin2 beneath stay behind.
TEST(BoardStartTest, TheTutorialBoardFillsStackTwoWithTheThreeCoinOnes) {
    BoardTestHost host;
    host.Launch();
    host.Tap(0);
    EXPECT_EQ(host.manager().selectedCoinNumber, 3);
    host.Tap(2);
    EXPECT_EQ(host.stack(2).stackStatus, StackStatus::Merge);
    EXPECT_EQ(host.Coins(0), Names(5, "Coin2"));
    host.Frames(1);
    EXPECT_TRUE(host.manager().mergeBtn->interactable);
}

TEST(BoardStartTest, ARelaunchRestoresEveryStackAndItsLockState) {
    BoardTestHost host;
    host.StoreReturningPlayer();
    host.Store("Coins", 1000);
    host.Launch();
    host.Tap(3);  // bought: 100 coins
    ASSERT_EQ(host.stack(3).stackStatus, StackStatus::Open);
    // Buying stack 3 makes stack 4 the next one for sale, but not until a frame has run; a tap
    // before that would come too early.
    host.Frames(1);
    ASSERT_EQ(host.stack(4).stackStatus, StackStatus::ReadyToOpen);
    host.Tap(4);
    // Sized for the twelve stacks so that the ones not laid below are compared with an empty list,
    // which catches coins restored to the wrong place.
    std::vector<Names> boards(12);
    const Names layouts[] = {{"Coin1"},
                             {"Coin2", "Coin1"},
                             {"Coin3", "Coin3", "Coin1"},
                             {"Coin2", "Coin2", "Coin2", "Coin2"},
                             {"Coin1", "Coin2", "Coin3"}};
    for (int i = 0; i < 5; ++i) {
        for (const auto& name : layouts[i])
            host.Lay(i, {*ParseCoinNo(name)});
        boards[i] = layouts[i];
    }
    // Taken before the relaunch, since the stacks read here are replaced by it.
    std::vector<StackStatus> states;
    for (int i = 0; i < 12; ++i)
        states.push_back(host.stack(i).stackStatus);
    host.Relaunch();
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(host.Coins(i), boards[i]) << "stack " << i;
        EXPECT_EQ(host.stack(i).stackStatus, states[i]) << "stack " << i;
    }
    // Stack 3 cost 100 and stack 4 cost 150, leaving 750 of the 1000; restoring the open stacks
    // must not charge for them again.
    EXPECT_EQ(host.coins(), 1000 - 100 - 150);
}

}  // namespace

namespace {

// Walks the tutorial in its required order. A deal clicked too soon costs nothing, the merge pays
// 15, and the deal that follows takes 10.
TEST(BoardStartTest, TheTutorialBoardPlaysThroughSelectMoveMergeAndDeal) {
    BoardTestHost host;
    host.Launch();
    GameManager& gm = host.manager();
    EXPECT_FALSE(gm.shuffleBtn->gameObject()->activeSelf()) << "nothing to shuffle before a deal";
    const int before = host.coins();
    host.ClickDeal();
    EXPECT_EQ(host.coins(), before) << "the deal waits for its tutorial step";
    host.Tap(0);
    host.Tap(2);
    host.Frames(1);
    host.ClickMerge();
    EXPECT_EQ(host.coins(), before + 15);
    // Gives the merge time to finish: the ten Coin1 are replaced by two Coin2, and then the deal
    // button can be used.
    host.Seconds(1.5);
    EXPECT_EQ(host.Coins(2), (Names{"Coin2", "Coin2"}));
    ASSERT_TRUE(gm.dealBtn->interactable);
    host.ClickDeal();
    EXPECT_EQ(host.coins(), before + 15 - 10);
    int dealt = 0;
    for (int i = 0; i < 3; ++i)
        dealt += host.stack(i).stackedCoinsTotal();
    EXPECT_GT(dealt, 5 + 2);
    host.Frames(2);
    EXPECT_TRUE(gm.dealBtn->interactable) << "given back once the tutorial is done";
}

}  // namespace
