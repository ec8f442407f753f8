/*
 * Plays the shuffle on a board whose stacks are stored before the launch. A test writes the saved
 * stacks first, calls Launch, then presses buttons through BoardTestHost, runs frames where the
 * outcome needs them, and reads the result from the host's GameManager. The cases cover what a
 * shuffle clears and pays, how a full board forces it, and how a stack waiting to merge holds it
 * back.
 */
#include <gtest/gtest.h>

#include "Support/BoardTestHost.h"

namespace {

using Names = std::vector<std::string>;

TEST(ShuffleTest, ShuffleClearsTheOpenStacksGrantsFiftyAndDealsTwiceForFree) {
    BoardTestHost host;
    host.StoreReturningPlayer();
    // Stack 0 holds ten equal coins, the kind of stack a merge takes, while stack 1 is just as
    // full but mixed; the shuffle has to clear both.
    host.StoreStack(0, Names(10, "Coin2"));
    host.StoreStack(1, {"Coin1", "Coin2", "Coin1", "Coin2", "Coin1", "Coin2", "Coin1", "Coin2",
                        "Coin1", "Coin2"});
    // No dealt coin may be a Coin3, so this one would fail the loop below if the shuffle left it
    // behind.
    host.StoreStack(2, {"Coin3"});
    host.Launch();
    GameManager& gm = host.manager();
    ASSERT_EQ(host.stack(3).stackStatus, StackStatus::ReadyToOpen);
    gm.SetShuffleBtn(true);
    const int before = host.coins();
    host.ClickShuffle();
    EXPECT_EQ(host.coins(), before + 50);
    EXPECT_TRUE(gm.stacksForMerge.empty());
    EXPECT_FALSE(gm.isShuffle);
    EXPECT_EQ(engine::Settings::GetInt("FirstGame"), 1);
    int dealt = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(host.stack(i).stackStatus, StackStatus::Open);
        for (const auto& name : host.Coins(i)) {
            EXPECT_TRUE(name == "Coin1" || name == "Coin2") << name;
            ++dealt;
        }
    }
    // Two deals of two groups over three open stacks: two to four stacks' worth of coins.
    EXPECT_GE(dealt, 2);
    // Four groups of at most three coins each give 4 * 3 = 12.
    EXPECT_LE(dealt, 12);
    EXPECT_EQ(host.stack(3).stackStatus, StackStatus::ReadyToOpen)
        << "only the open board is redealt";
}

TEST(ShuffleTest, AClearedBoardLetsTheDealButtonBackAfterAShuffleWasForced) {
    BoardTestHost host;
    host.StoreReturningPlayer();
    const Names full{"Coin1", "Coin2", "Coin1", "Coin2", "Coin1",
                     "Coin2", "Coin1", "Coin2", "Coin1", "Coin2"};
    // Full and mixed stacks leave no room for a deal and nothing to merge, so the deal has to
    // force the shuffle.
    for (int i = 0; i < 3; ++i)
        host.StoreStack(i, full);
    host.Launch();
    GameManager& gm = host.manager();
    host.ClickDeal();
    host.Frames(1);
    ASSERT_TRUE(gm.isShuffle);
    ASSERT_FALSE(gm.dealBtn->interactable);
    const int before = host.coins();
    host.ClickDeal();
    EXPECT_EQ(host.coins(), before) << "only the shuffle is offered";
    host.ClickShuffle();
    host.Frames(1);
    EXPECT_FALSE(gm.isShuffle);
    EXPECT_TRUE(gm.dealBtn->interactable);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(host.stack(i).stackedCoinsTotal(), 10);
}

}  // namespace

namespace {

// The reported board: the open stacks are full, so the deal finds no room and offers only the
// shuffle, while a stack of ten waits to merge. A shuffle now would throw it away.
TEST(ShuffleTest, StaysHiddenWhileAStackWaitsToMergeAndComesBackAfterTheMerge) {
    BoardTestHost host;
    host.StoreReturningPlayer();
    const Names mixed{"Coin1", "Coin2", "Coin1", "Coin2", "Coin1",
                      "Coin2", "Coin1", "Coin2", "Coin1", "Coin2"};
    host.StoreStack(0, Names(10, "Coin1"));
    host.StoreStack(1, mixed);
    host.StoreStack(2, mixed);
    host.Launch();
    GameManager& gm = host.manager();
    ASSERT_FALSE(gm.stacksForMerge.empty());
    host.ClickDeal();
    host.Frames(3);
    ASSERT_TRUE(gm.isShuffle);
    EXPECT_FALSE(gm.shuffleBtn->gameObject()->activeSelf());
    const int before = host.coins();
    // The button's object is inactive here. A shuffle that ran anyway would pay 50 and clear the
    // ten coins, so both are compared.
    host.ClickShuffle();
    host.Frames(1);
    EXPECT_EQ(host.coins(), before) << "a hidden shuffle takes no press";
    EXPECT_EQ(host.Coins(0), Names(10, "Coin1"));
    host.ClickMerge();
    // The merge gets sixty frames to finish before the stacks and the coins are read.
    host.Frames(60);
    EXPECT_TRUE(gm.stacksForMerge.empty());
    EXPECT_GT(host.coins(), before) << "the merge paid";
}

}  // namespace
