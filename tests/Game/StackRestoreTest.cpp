/*
 * Checks how stacks are rebuilt from stored settings at the start, and how they are emptied or
 * reset later. Unlock keys and scene states decide whether a stack opens, and the named slots of
 * an open stack are then read from the bottom up. The tests store keys and slots before the
 * launch, then look at coins, states, warnings and what is written back. The last two tests cover
 * the clearing at a level end and the placing of an ad coin token.
 */
#include <gtest/gtest.h>

#include "Engine/UI/ParticleEffect.h"
#include "Game/AdStack/AdsCoins.h"
#include "Support/BoardTestHost.h"

namespace {

using Names = std::vector<std::string>;

class StackRestoreTest : public ReturningPlayerBoardTest {};

TEST_F(StackRestoreTest, EmptySlotsBetweenCoinsAreSkippedAndLaterSlotsStillRead) {
    host.StoreStack(0, {"Coin3", "NoCoin", "Coin3"});
    host.Launch();
    // Stored slots 0 and 2 hold coins, but the restored stack has no gap: the second coin moves
    // down to slot 1.
    EXPECT_EQ(host.Coins(0), (Names{"Coin3", "Coin3"}));
    StackMain& stack = host.stack(0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(stack.stackedCoins[i]->transform()->position(), stack.GetCoinPos(i + 1))
            << "coin " << i << " sits in slot " << i;
}

TEST_F(StackRestoreTest, RestoreWaitsForTheLevelCatalogueOnLaterStarts) {
    host.StoreStack(1, {"Coin1", "Coin2"});
    host.Launch(1);
    EXPECT_TRUE(host.stack(1).stackedCoins.empty()) << "restored 0.05 s after the start";
    // Moves past the 0.05 s delay, after which the coins must be there. Before that the stack is
    // open but empty.
    host.Seconds(0.1);
    EXPECT_EQ(host.Coins(1), (Names{"Coin1", "Coin2"}));
}

TEST_F(StackRestoreTest, UnlockKeysAndSceneStatesDecideTheStartState) {
    host.Store("Stack7Unlocked", 1);
    host.StoreStack(7, {"Coin2"});
    // A locked stack's slots are not read: it starts empty.
    host.StoreStack(9, {"Coin2"});
    host.Launch();
    EXPECT_EQ(host.stack(7).stackStatus, StackStatus::Open);
    EXPECT_EQ(host.Coins(7), (Names{"Coin2"}));
    EXPECT_TRUE(host.stack(7).openPlanStack->activeSelf());
    EXPECT_EQ(host.stack(9).stackStatus, StackStatus::Lock);
    EXPECT_TRUE(host.stack(9).stackedCoins.empty());
    EXPECT_TRUE(host.stack(9).lockPlan->activeSelf());
    // This test stores no unlock key for these three, yet they must still start open.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host.stack(i).stackStatus, StackStatus::Open) << "open in the scene";
}

TEST_F(StackRestoreTest, TenEqualRestoredCoinsWaitForTheMergeButton) {
    host.StoreStack(2, Names(10, "Coin2"));
    host.Launch();
    EXPECT_EQ(host.stack(2).stackStatus, StackStatus::Merge);
    ASSERT_EQ(host.manager().stacksForMerge.size(), 1u);
    // The queue holds the very stack from the board, so a restored full stack reaches the merge
    // button without any tap.
    EXPECT_EQ(host.manager().stacksForMerge[0].get(), &host.stack(2));
    EXPECT_TRUE(host.manager().mergeBtn->interactable);
    EXPECT_TRUE(host.stack(2).glow->activeSelf());
}

TEST_F(StackRestoreTest, StoredCoinsOutsideTheLevelOrUnreadableAreSkippedWithAWarning) {
    // Set up before the launch, because the warnings are logged while the stacks are being
    // restored.
    engine::Log::Capture log;
    host.StoreStack(0, {"Coin1", "Coin40", "banana", "Coin2"});
    host.Store("Stack1Coin0", 7);  // a number where a name belongs
    host.Store("Stack1Coin1", "Coin1");
    host.Launch();
    // A bad entry costs only its own slot: the valid Coin2 behind two unusable ones is still read.
    EXPECT_EQ(host.Coins(0), (Names{"Coin1", "Coin2"}));
    EXPECT_EQ(host.Coins(1), (Names{"Coin1"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Coin40"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "banana"));
    // The next save writes the stack as it is now.
    host.Tap(0);
    host.Tap(2);
    // Moving Coin2 away saves the source stack with one coin. All ten slots are rewritten, so the
    // unusable names in slots 1 and 2 are replaced by NoCoin.
    EXPECT_EQ(host.StoredSlots(0), (Names{"Coin1", "NoCoin", "NoCoin", "NoCoin", "NoCoin", "NoCoin",
                                          "NoCoin", "NoCoin", "NoCoin", "NoCoin"}));
}

TEST_F(StackRestoreTest, RestoredCoinsAboveTheStartNumberCountAsDiscoveriesOneAtATime) {
    // Two coins above the highest number mean two look-ups, each raising it by one: 3 to 4, then 4
    // to 5. It does not jump straight to 6.
    host.StoreStack(0, {"Coin6", "Coin6"});
    host.Launch();
    // Each look-up above the highest number raises it by exactly one.
    EXPECT_EQ(host.manager().unlockedCoin, 5);
}

TEST_F(StackRestoreTest, RemovingAllCoinsKeepsAdsAndForSaleStates) {
    host.Launch();
    StackMain& stack = host.stack(0);
    // Runs the same steps for two setters, held as member function pointers. Both have the same
    // signature, so the pairs share one type, as the list requires.
    for (auto [setter, expected] :
         {std::pair{&StackMain::SetAsAds, StackStatus::Ads},
          std::pair{&StackMain::SetReadyToOpen, StackStatus::ReadyToOpen}}) {
        (stack.*setter)();
        host.Lay(0, {CoinNo::Coin1});
        stack.RemoveAllCoins();
        EXPECT_EQ(stack.stackStatus, expected);
        EXPECT_TRUE(stack.stackedCoins.empty());
    }
    // The contrast to the states above: Merge depends on the coins, so removing them must turn the
    // stack back to Open.
    host.Lay(1, BoardTestHost::Repeat(CoinNo::Coin1, 10));
    ASSERT_EQ(host.stack(1).stackStatus, StackStatus::Merge);
    host.stack(1).RemoveAllCoins();
    EXPECT_EQ(host.stack(1).stackStatus, StackStatus::Open);
}

TEST_F(StackRestoreTest, ResetForLevelEmptiesAndLocksOrOpensAndStoresIt) {
    host.StoreStack(1, {"Coin1", "Coin2"});
    host.Launch();
    host.stack(1).ResetForLevel(true);
    EXPECT_EQ(host.stack(1).stackStatus, StackStatus::Lock);
    EXPECT_TRUE(host.stack(1).lockPlan->activeSelf());
    // The default of -1 tells a key that was stored as 0 from a key that was never stored.
    EXPECT_EQ(engine::Settings::GetInt("Stack1Unlocked", -1), 0);
    EXPECT_EQ(host.StoredSlots(1)[0], "NoCoin");
    host.stack(8).ResetForLevel(false);
    EXPECT_EQ(host.stack(8).stackStatus, StackStatus::Open);
    EXPECT_EQ(engine::Settings::GetInt("Stack8Unlocked", -1), 1);
}

}  // namespace

namespace {

TEST(StackLevelEndTest, ALevelEndClearsAStackAtOnceWithARewardAndABurstTwoSecondsLater) {
    BoardTestHost host;
    host.StoreReturningPlayer();
    host.StoreStack(0, {"Coin1", "Coin2", "Coin3"});
    host.Launch();
    StackMain& stack = host.stack(0);
    // The stack drops its own list at once, so the references are copied first. They let the test
    // watch the coin objects, which live on until the burst and test false once destroyed.
    std::vector<engine::Ref<Coin>> coins = stack.stackedCoins;
    const int before = host.coins();
    stack.NextLevelAnim();
    EXPECT_TRUE(stack.stackedCoins.empty());
    // The reward is 15 for the whole stack, not for each of its three coins.
    EXPECT_EQ(host.coins(), before + 15);
    EXPECT_EQ(host.StoredSlots(0)[0], "Coin1") << "saved with the next change, not now";
    // Stops just before the two second mark; the next step of 0.2 s reaches 2.1 s, when the coins
    // must be gone and one burst present.
    host.Seconds(1.9);
    for (auto& coin : coins)
        EXPECT_TRUE(coin) << "pulsing until 2 s";
    EXPECT_EQ(stack.gameObject()->GetComponentsInChildren<engine::ParticleEffect>().size(), 0u);
    host.Seconds(0.2);
    for (auto& coin : coins)
        EXPECT_FALSE(coin);
    EXPECT_EQ(stack.gameObject()->GetComponentsInChildren<engine::ParticleEffect>().size(), 1u);
    // An empty stack does nothing.
    host.stack(1).NextLevelAnim();
    EXPECT_EQ(host.coins(), before + 15);
}

TEST(StackLevelEndTest, AnAdCoinTokenGoesAboveTheSecondHighestSlot) {
    BoardTestHost host;
    host.StoreReturningPlayer();
    host.Launch();
    StackMain& stack = host.stack(1);
    stack.CreatAdsCoins();
    host.Frames(1);
    engine::GameObject* token = nullptr;
    // The token is a root object of its own, not a child of the stack. The template carries the
    // same component and has to be skipped.
    for (auto* root : host.engine().Roots())
        if (root->GetComponent<AdsCoins>() && !root->IsTemplate())
            token = root;
    ASSERT_NE(token, nullptr);
    // Positions count from 1 to 10, so 9 is the second highest.
    EXPECT_EQ(token->transform().position(), stack.GetCoinPos(9));
}

}  // namespace
