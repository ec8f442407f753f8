/*
 * Checks coins stored as GrayCoin, which hide their number until nothing lies on top of them. They
 * are placed by a restore or by AddGrayCoin, and once uncovered the group of three turns into one
 * ordinary number, which is also written to the stored slots. The tests uncover them by moving the
 * top coin away or by restoring them already on top.
 */
#include <gtest/gtest.h>

#include <set>

#include "Support/BoardTestHost.h"

namespace {

using Names = std::vector<std::string>;

class StackMysteryTest : public ReturningPlayerBoardTest {};

TEST_F(StackMysteryTest, RestoredMysteryCoinsShowTheMarkOnTheMiddleOne) {
    host.StoreStack(0, {"Coin1", "GrayCoin", "GrayCoin", "GrayCoin", "Coin4"});
    host.Launch();
    StackMain& stack = host.stack(0);
    EXPECT_TRUE(stack.haveGrayCoin);
    ASSERT_EQ(host.Coins(0), (Names{"Coin1", "GrayCoin", "GrayCoin", "GrayCoin", "Coin4"}));
    EXPECT_FALSE(stack.stackedCoins[1]->queMark->activeSelf());
    // The three mystery coins take indexes 1 to 3, so the middle one is index 2.
    EXPECT_TRUE(stack.stackedCoins[2]->queMark->activeSelf());
    EXPECT_FALSE(stack.stackedCoins[3]->queMark->activeSelf());
}

TEST_F(StackMysteryTest, UncoveredMysteryCoinsTurnIntoOneAvailableNumberAndAreStored) {
    std::set<std::string> seen;
    // The number is drawn at random, so eight seeded games are played and their results collected.
    // Each game must give a valid number, and together they must give both.
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        BoardTestHost game(seed);
        game.StoreReturningPlayer();
        game.StoreStack(0, {"Coin1", "GrayCoin", "GrayCoin", "GrayCoin", "Coin4"});
        game.Launch();
        ASSERT_EQ(game.manager().unlockedCoin, 4) << "the restored Coin4 was a discovery";
        // Moving Coin4 to the empty stack 1 uncovers the mystery coins below it.
        game.Tap(0);
        game.Tap(1);
        EXPECT_EQ(game.Coins(1), (Names{"Coin4"}));
        const Names coins = game.Coins(0);
        ASSERT_EQ(coins.size(), 4u);
        EXPECT_EQ(coins[0], "Coin1");
        EXPECT_EQ(coins[1], coins[2]);
        EXPECT_EQ(coins[2], coins[3]);
        // Below the highest discovered number: index 1 .. index of Coin4 - 1.
        EXPECT_TRUE(coins[1] == "Coin2" || coins[1] == "Coin3") << coins[1];
        seen.insert(coins[1]);
        EXPECT_FALSE(game.stack(0).haveGrayCoin);
        for (int i = 1; i < 4; ++i) {
            EXPECT_EQ(game.StoredSlots(0)[i], coins[1]);
            Coin& coin = *game.stack(0).stackedCoins[i];
            EXPECT_FALSE(coin.queMark->activeSelf());
            // Dropping the first four letters leaves the number: "Coin3" becomes "3".
            EXPECT_EQ(coin.noTxts[0]->text, coins[1].substr(4));
            EXPECT_EQ(coin.coinMesh->material,
                      game.manager().GetCoinOnly(coins[1])->coinMesh->material);
        }
    }
    EXPECT_EQ(seen.size(), 2u) << "both available numbers come up";
}

TEST_F(StackMysteryTest, MysteryCoinsLeftOnTopRevealBeforeTheyCanBePickedUp) {
    host.StoreStack(0, {"Coin1", "GrayCoin", "GrayCoin", "GrayCoin"});
    host.Launch();
    host.Tap(0);
    ASSERT_TRUE(host.manager().isSelected);
    EXPECT_NE(host.manager().selectedCoinNo, CoinNo::GrayCoin);
    // The run is exactly the three revealed coins; had they turned into Coin1, the bottom coin
    // would have joined and made it 4.
    EXPECT_EQ(host.manager().selectedCoinNumber, 3);
}

TEST_F(StackMysteryTest, AddingMysteryCoinsTwiceOrWithoutRoomAddsNothing) {
    host.Launch();
    StackMain& stack = host.stack(0);
    stack.AddGrayCoin();
    // The stack already holds its three mystery coins, so the second call must not make it six.
    stack.AddGrayCoin();
    EXPECT_EQ(host.Coins(0), (Names{"GrayCoin", "GrayCoin", "GrayCoin"}));
    EXPECT_EQ(host.StoredSlots(0)[2], "GrayCoin");
    // Eight coins leave two free slots, but the coins come in threes. Nothing is added, not even
    // the two that would fit.
    host.Lay(1, BoardTestHost::Repeat(CoinNo::Coin1, 8));
    host.stack(1).AddGrayCoin();
    EXPECT_EQ(host.stack(1).stackedCoinsTotal(), 8) << "never more than ten coins";
}

}  // namespace
