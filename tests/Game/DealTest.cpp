/*
 * Checks what a press of the deal button does to the board: how many stacks get coins, which
 * numbers, at what price, and when the shuffle is offered. A test stores its settings and stacks
 * first, then calls Launch, which restores them, then presses the button and reads the stacks and
 * the GameManager. Because the deal is random, several rules are repeated over a range of seeds,
 * and the last test counts frequencies over 400 deals.
 */
#include <gtest/gtest.h>

#include <set>

#include "Engine/Core/Log.h"
#include "Support/BoardTestHost.h"

namespace {

using Names = std::vector<std::string>;
// Ten coins is the capacity of a stack, the same 10 that the free-slot sum further down starts
// from.
const Names kMixedFull{"Coin1", "Coin2", "Coin1", "Coin2", "Coin1",
                       "Coin2", "Coin1", "Coin2", "Coin1", "Coin2"};

// A returning player's board with the given number of open, empty stacks; the scene's other open
// stacks are filled with mixed coins so they are Full.
void PrepareOpenStacks(BoardTestHost& host, int open) {
    host.StoreReturningPlayer();
    // The first three stacks are open without a stored key, so the loop covers at least those;
    // from index 3 on a stack needs its flag. With open = 1, stacks 1 and 2 are filled; with open
    // = 5, stacks 3 and 4 are unlocked and none is filled.
    for (int i = 0; i < std::max(open, 3); ++i) {
        if (i >= 3)
            host.Store(BoardTestHost::StackName(i) + "Unlocked", 1);
        if (i >= open)
            host.StoreStack(i, kMixedFull);
    }
}

// Stacks filled by PrepareOpenStacks are not counted although they hold coins, because their
// status is Full and not Open.
int StacksWithCoins(BoardTestHost& host, int upTo) {
    int count = 0;
    for (int i = 0; i < upTo; ++i)
        count +=
            host.stack(i).stackStatus == StackStatus::Open && host.stack(i).stackedCoinsTotal() > 0;
    return count;
}

TEST(DealTest, OneGroupForUpToTwoOpenStacksOtherwiseOneLessThanOpen) {
    struct Case {
        int open;
        int dealtStacks;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{5, 4}}) {
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            BoardTestHost host(seed);
            PrepareOpenStacks(host, c.open);
            host.Launch();
            host.ClickDeal();
            // Looking at 12 stacks instead of c.open also catches coins that land on a stack the
            // test did not prepare.
            EXPECT_EQ(StacksWithCoins(host, 12), c.dealtStacks) << c.open << " open, seed " << seed;
            EXPECT_FALSE(host.manager().isShuffle);
        }
    }
}

TEST(DealTest, WithoutAnOpenStackNothingIsDealtAndOnlyTheShuffleIsOffered) {
    BoardTestHost host;
    PrepareOpenStacks(host, 0);
    host.Launch();
    host.ClickDeal();
    GameManager& gm = host.manager();
    EXPECT_TRUE(gm.isShuffle);
    EXPECT_TRUE(gm.shuffleBtn->gameObject()->activeSelf());
    EXPECT_TRUE(gm.shuffleBtn->interactable);
    // The shuffle is already offered right after the press, while the deal button's state is read
    // after two more frames.
    host.Frames(2);
    EXPECT_FALSE(gm.dealBtn->interactable);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host.stack(i).stackedCoinsTotal(), 10);
}

TEST(DealTest, DealtNumbersStayBelowTheHighestDiscoveredOne) {
    std::set<std::string> dealt;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        BoardTestHost host(seed);
        PrepareOpenStacks(host, 5);
        host.Launch();
        // With 3 as the highest number, only Coin1 and Coin2 may be dealt. The set comparison at
        // the end also demands that both turn up somewhere in the thirty deals.
        ASSERT_EQ(host.manager().unlockedCoin, 3);
        for (int round = 0; round < 3; ++round) {
            host.ClickDeal();
            for (int i = 0; i < 5; ++i)
                for (const auto& name : host.Coins(i))
                    dealt.insert(name);
        }
    }
    EXPECT_EQ(dealt, (std::set<std::string>{"Coin1", "Coin2"}));
}

TEST(DealTest, EachDealtStackGetsOneToThreeCoinsAndNeverFillsUp) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        BoardTestHost host(seed);
        PrepareOpenStacks(host, 5);
        host.StoreStack(1,
                        {"Coin1", "Coin1", "Coin1", "Coin1", "Coin1", "Coin1", "Coin1", "Coin1"});
        host.StoreStack(2, {"Coin2", "Coin2", "Coin2", "Coin2", "Coin2", "Coin2", "Coin2"});
        host.Launch();
        // These counts must match the stacks stored above: eight coins on stack 1, seven on stack
        // 2, the others empty.
        const int before[] = {0, 8, 7, 0, 0};
        host.ClickDeal();
        int skippedOrLast = 0;
        for (int i = 0; i < 5; ++i) {
            const int added = host.stack(i).stackedCoinsTotal() - before[i];
            const int free = 10 - before[i];
            // A group has at most three coins and leaves one slot free: 10 free slots allow
            // min(10, 4) - 1 = 3, 3 allow 2 and 2 allow 1. A single free slot needs its own case,
            // since the formula would give 0.
            const int most = free == 1 ? 1 : std::min(free, 4) - 1;
            EXPECT_LE(added, most) << "stack " << i << " seed " << seed;
            if (added == 0)
                ++skippedOrLast;
        }
        EXPECT_EQ(skippedOrLast, 1) << "four groups over five open stacks, seed " << seed;
    }
}

TEST(DealTest, ADealCostsTheBasePriceWhenAffordableAndIsFreeOtherwise) {
    BoardTestHost host;
    PrepareOpenStacks(host, 3);
    host.Store("Coins", 25);
    host.Launch();
    GameManager& gm = host.manager();
    EXPECT_EQ(gm.dealPriceTxt->text, "10");
    host.ClickDeal();
    EXPECT_EQ(host.coins(), 15);
    host.ClickDeal();
    EXPECT_EQ(host.coins(), 5);
    // The price and its label follow the coin total once a frame has run. With 5 coins left the
    // base price of 10 is out of reach, so the price becomes 0.
    host.Frames(1);
    EXPECT_EQ(gm.newDealPrice, 0);
    EXPECT_EQ(gm.dealPriceTxt->text, "FREE");
    EXPECT_TRUE(gm.iconObject->activeSelf());
    // The two paid deals left coins behind; with the stacks emptied, whatever is counted below
    // comes from the free deal.
    for (int i = 0; i < 3; ++i)
        host.stack(i).RemoveAllCoins();
    host.ClickDeal();
    EXPECT_EQ(host.coins(), 5) << "a deal the player cannot afford costs nothing";
    EXPECT_GT(StacksWithCoins(host, 3), 0);
    UiManager::SetTotalCoins(40);
    host.Frames(1);
    EXPECT_EQ(gm.newDealPrice, 10);
    EXPECT_EQ(gm.dealPriceTxt->text, "10");
}

TEST(DealTest, ADealIsRefusedWhenTheCoinsFellBelowItsPriceSinceItWasFixed) {
    BoardTestHost host;
    PrepareOpenStacks(host, 3);
    host.Store("Coins", 25);
    host.Launch();
    GameManager& gm = host.manager();
    ASSERT_EQ(gm.newDealPrice, 10);
    // The price was fixed by the last frame; the press arrives before this frame fixes it again.
    UiManager::SetTotalCoins(5);
    // newDealPrice still says 10 while only 5 coins are left, so this press deals nothing and
    // takes nothing. It does bring the label to FREE, which makes the second press the free deal.
    host.ClickDeal();
    EXPECT_EQ(host.coins(), 5);
    EXPECT_EQ(StacksWithCoins(host, 3), 0) << "nothing dealt";
    EXPECT_EQ(gm.dealPriceTxt->text, "FREE");
    host.ClickDeal();
    EXPECT_EQ(host.coins(), 5) << "the next deal is the free one";
    EXPECT_GT(StacksWithCoins(host, 3), 0);
}

TEST(DealTest, TheShuffleIsOfferedWhenTheVisitedStacksHadFewerThanSixFreeSlots) {
    struct Case {
        Names board;
        bool offered;
    };
    // Stack 0 is the only open one, so its free slots decide alone: five coins leave 5, which is
    // below six, and four coins leave exactly 6, which is enough.
    for (const Case& c : {Case{Names(5, "Coin1"), true}, Case{Names(4, "Coin1"), false}}) {
        BoardTestHost host;
        PrepareOpenStacks(host, 1);
        host.StoreStack(0, c.board);
        host.Launch();
        host.ClickDeal();
        host.Frames(1);
        EXPECT_EQ(host.manager().shuffleBtn->gameObject()->activeSelf(), c.offered)
            << c.board.size() << " coins before the deal";
        EXPECT_EQ(host.manager().shuffleBtn->interactable, c.offered);
    }
}

TEST(DealTest, ADealDropsTheSelection) {
    BoardTestHost host;
    PrepareOpenStacks(host, 3);
    host.StoreStack(0, {"Coin1", "Coin2"});
    host.Launch();
    // The tap makes the selection that the deal has to undo in three places: the manager's flag,
    // its reference to the stack and the stack's own list of coins.
    host.Tap(0);
    ASSERT_TRUE(host.manager().isSelected);
    host.ClickDeal();
    EXPECT_FALSE(host.manager().isSelected);
    EXPECT_EQ(host.manager().selectedStack.get(), nullptr);
    EXPECT_TRUE(host.stack(0).selectedCoins.empty());
}

TEST(DealTest, MysteryCoinsComeOnlyFromLevelOneOnAndGoBelowTheDealtCoins) {
    int mysteryStacks = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        for (int level : {0, 1}) {
            BoardTestHost host(seed);
            PrepareOpenStacks(host, 5);
            host.Store("Level", level);
            host.Launch();
            host.ClickDeal();
            for (int i = 0; i < 5; ++i) {
                const Names coins = host.Coins(i);
                const auto grays = std::count(coins.begin(), coins.end(), "GrayCoin");
                if (grays == 0)
                    continue;
                EXPECT_EQ(level, 1) << "seed " << seed;
                // Mystery coins come as a block of three at the bottom, which is index 0, so a
                // stack that has them holds at least four coins with the dealt ones on top.
                ASSERT_EQ(grays, 3);
                EXPECT_EQ(coins[0], "GrayCoin");
                EXPECT_EQ(coins[2], "GrayCoin");
                EXPECT_GE(coins.size(), 4u);
                EXPECT_TRUE(host.stack(i).haveGrayCoin);
                ++mysteryStacks;
            }
        }
    }
    EXPECT_GT(mysteryStacks, 0) << "four stacks in ten deals at 40 % each";
}

}  // namespace

namespace {

TEST(DealTest, EachOpenStackUpToTheSkippedOneIsSkippedFourTimesInTen) {
    BoardTestHost host(11);
    PrepareOpenStacks(host, 5);
    // 400 deals at 10 coins each need 4000, so the player can afford every one of them.
    host.Store("Coins", 100000);
    host.Launch();
    constexpr int kDeals = 400;
    // Slots 0 to 4 are stack positions; slot 5 catches a deal that left no stack empty, which must
    // not happen.
    std::vector<int> skippedAt(6, 0);
    for (int deal = 0; deal < kDeals; ++deal) {
        for (int i = 0; i < 5; ++i)
            host.stack(i).RemoveAllCoins();
        host.ClickDeal();
        // The first stack left empty: the skipped one, or the last when no stack was skipped
        // and the four groups ran out before it.
        int first = 5;
        // Counting down lets the lowest empty index be written last and win.
        for (int i = 4; i >= 0; --i)
            if (host.stack(i).stackedCoinsTotal() == 0)
                first = i;
        skippedAt[first]++;
    }
    // 40 %, then 60 % of 40 % ...; no skip at all (the last stack left out) in 0.6^4.
    const double expected[] = {0.4, 0.24, 0.144, 0.0864, 0.1296};
    EXPECT_EQ(skippedAt[5], 0) << "four groups never reach five stacks";
    // The tolerance of 0.06 equals 24 of the 400 deals. The widest spread is at 0.4, where one
    // standard deviation is about 0.0245, so it allows more than two of them.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(skippedAt[i] / double(kDeals), expected[i], 0.06) << "position " << i;
}

}  // namespace
