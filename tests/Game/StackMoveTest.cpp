/*
 * Checks how taps move coins between stacks and how stacks change state on the way. A first tap
 * picks up the run of equal coins on top of a stack and the manager holds it; a second tap on
 * another stack moves what fits or drops the selection. The tests follow that held run through the
 * manager's selection fields, the coins' heights, the stack contents and the stored slots. Later
 * tests cover taps that must be refused, buying a stack, and a run whose stack changes while it is
 * held.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Game/Board/CoinEffect.h"
#include "Support/BoardTestHost.h"

namespace {

using Names = std::vector<std::string>;

// Stacks 0..4 open, a returning player, coins laid out by each test before the start.
class StackMoveTest : public ReturningPlayerBoardTest {
  protected:
    // Stacks 0 to 2 are already open in the scene, so only 3 and 4 need a stored key. The keys are
    // written before the launch because the start state is decided from them.
    void SetUp() override {
        ReturningPlayerBoardTest::SetUp();
        for (int i = 3; i < 5; ++i)
            host.Store(BoardTestHost::StackName(i) + "Unlocked", 1);
    }
    // Uses at(), so a coin index past the end throws and fails the test instead of reading outside
    // the list.
    float Height(int stack, int coin) {
        return host.stack(stack).stackedCoins.at(coin)->transform()->position().y;
    }
    // Slots count from 0 here while GetCoinPos counts from 1, so slot 0 asks for position 1.
    float SlotHeight(int stack, int slot) { return host.stack(stack).GetCoinPos(slot + 1).y; }
    // Moving coins are looked for among the scene's root objects by their CoinEffect. Objects
    // already marked for destruction do not count, and each match adds 1.
    int FlyingCoins() {
        int count = 0;
        for (auto* root : host.engine().Roots())
            count += root->GetComponent<CoinEffect>() != nullptr && !root->IsDestroyRequested();
        return count;
    }
};

TEST_F(StackMoveTest, TapSelectsAndRaisesTheTopRunOfEqualCoins) {
    host.StoreStack(0, {"Coin2", "Coin3", "Coin3"});
    host.Launch();
    host.Tap(0);
    GameManager& gm = host.manager();
    EXPECT_TRUE(gm.isSelected);
    EXPECT_EQ(gm.selectedStack.get(), &host.stack(0));
    EXPECT_EQ(gm.selectedCoinNo, CoinNo::Coin3);
    // The run is counted from the top down: Coin3, Coin3, then Coin2 ends it, which gives 2.
    EXPECT_EQ(gm.selectedCoinNumber, 2);
    EXPECT_EQ(host.stack(0).selectedCoins.size(), 2u);
    // The coin below the run stays in its slot while both coins of the run are lifted by 0.3. The
    // small tolerance absorbs float rounding.
    EXPECT_NEAR(Height(0, 0), SlotHeight(0, 0), 1e-4);
    EXPECT_NEAR(Height(0, 1), SlotHeight(0, 1) + 0.3f, 1e-4);
    EXPECT_NEAR(Height(0, 2), SlotHeight(0, 2) + 0.3f, 1e-4);
}

TEST_F(StackMoveTest, TapOnAMismatchingStackOrTheSameStackDropsTheSelection) {
    host.StoreStack(0, {"Coin2", "Coin3", "Coin3"});
    host.StoreStack(1, {"Coin2"});
    host.Launch();
    // Both cases share one board: the mismatching stack first, then the same stack. The second
    // pass works only because the first must leave the coins and the selection as they were.
    for (int second : {1, 0}) {
        host.Tap(0);
        host.Tap(second);
        EXPECT_FALSE(host.manager().isSelected) << "second tap on stack " << second;
        EXPECT_EQ(host.manager().selectedStack.get(), nullptr);
        EXPECT_TRUE(host.stack(0).selectedCoins.empty());
        EXPECT_TRUE(host.stack(1).selectedCoins.empty()) << "the tapped stack is not selected";
        EXPECT_NEAR(Height(0, 2), SlotHeight(0, 2), 1e-4) << "the run is lowered again";
        EXPECT_EQ(host.Coins(0), (Names{"Coin2", "Coin3", "Coin3"}));
        EXPECT_EQ(host.Coins(1), (Names{"Coin2"}));
        EXPECT_EQ(FlyingCoins(), 0) << "nothing moved";
    }
}

TEST_F(StackMoveTest, MoveToAnEmptyStackCarriesTheWholeRunAndStoresBothStacks) {
    host.StoreStack(0, {"Coin2", "Coin3", "Coin3"});
    host.Launch();
    host.Tap(0);
    host.Tap(1);
    EXPECT_EQ(host.Coins(0), (Names{"Coin2"}));
    EXPECT_EQ(host.Coins(1), (Names{"Coin3", "Coin3"}));
    EXPECT_FALSE(host.manager().isSelected);
    // The stored slots change with the move itself, before any time is stepped: the source keeps
    // slot 0 and clears slot 1, and the target fills slots 0 and 1.
    EXPECT_EQ(host.StoredSlots(0)[0], "Coin2");
    EXPECT_EQ(host.StoredSlots(0)[1], "NoCoin");
    EXPECT_EQ(host.StoredSlots(1)[1], "Coin3");
    EXPECT_EQ(host.StoredSlots(1)[2], "NoCoin");
    // Coins in flight are stored at their destination: a restart right away keeps the move.
    host.Relaunch();
    EXPECT_EQ(host.Coins(0), (Names{"Coin2"}));
    EXPECT_EQ(host.Coins(1), (Names{"Coin3", "Coin3"}));
}

TEST_F(StackMoveTest, FillingTheTenthSlotMergesEqualCoinsAndFillsMixedOnes) {
    struct Case {
        std::vector<std::string> below;
        StackStatus expected;
        size_t queued;
    };
    const std::vector<std::string> eightThrees(8, "Coin3");
    std::vector<std::string> mixed = eightThrees;
    // Only the bottom coin differs. The top is still Coin3, so the move is accepted, and that one
    // coin is enough to make the stack Full instead of Merge.
    mixed[0] = "Coin1";
    for (const Case& c :
         {Case{eightThrees, StackStatus::Merge, 1}, Case{mixed, StackStatus::Full, 0}}) {
        // Each case needs a fresh board, so it builds its own host and leaves the fixture's host
        // unlaunched.
        BoardTestHost game;
        game.StoreReturningPlayer();
        game.StoreStack(0, {"Coin2", "Coin3", "Coin3"});
        game.StoreStack(1, c.below);
        game.Launch();
        game.Tap(0);
        game.Tap(1);
        // Eight coins plus the run of two reach the limit of ten.
        EXPECT_EQ(game.stack(1).stackedCoinsTotal(), 10);
        EXPECT_EQ(game.stack(1).stackStatus, c.expected);
        EXPECT_EQ(game.manager().stacksForMerge.size(), c.queued);
        EXPECT_EQ(game.stack(0).stackStatus, StackStatus::Open);
    }
}

TEST_F(StackMoveTest, OnlyWhatFitsMovesAndTheRestStaysLoweredInTheSource) {
    host.StoreStack(0, {"Coin1", "Coin2", "Coin2", "Coin2"});
    // Nine coins leave one free slot and the top Coin2 matches the held run. Of the three held
    // coins one moves and two stay, so the source ends with Coin1, Coin2, Coin2.
    host.StoreStack(
        1, {"Coin1", "Coin1", "Coin1", "Coin1", "Coin1", "Coin1", "Coin1", "Coin1", "Coin2"});
    host.Launch();
    host.Tap(0);
    ASSERT_EQ(host.manager().selectedCoinNumber, 3);
    host.Tap(1);
    EXPECT_EQ(host.Coins(0), (Names{"Coin1", "Coin2", "Coin2"}));
    EXPECT_EQ(host.stack(1).stackedCoinsTotal(), 10);
    EXPECT_EQ(host.stack(1).stackStatus, StackStatus::Full);
    EXPECT_NEAR(Height(0, 1), SlotHeight(0, 1), 1e-4);
    EXPECT_NEAR(Height(0, 2), SlotHeight(0, 2), 1e-4);
    EXPECT_TRUE(host.stack(0).selectedCoins.empty());
    EXPECT_FALSE(host.manager().isSelected);
}

TEST_F(StackMoveTest, MoveIntoAFullStackMovesNothingAndDropsTheSelection) {
    host.StoreStack(0, {"Coin2"});
    // The top coin is a Coin2 like the held one, so the missing room, not a mismatch, is what
    // stops the move.
    host.StoreStack(1, {"Coin1", "Coin2", "Coin1", "Coin2", "Coin1", "Coin2", "Coin1", "Coin2",
                        "Coin1", "Coin2"});
    host.Launch();
    ASSERT_EQ(host.stack(1).stackStatus, StackStatus::Full);
    host.Tap(0);
    host.Tap(1);
    EXPECT_EQ(host.Coins(0), (Names{"Coin2"}));
    EXPECT_EQ(host.stack(1).stackedCoinsTotal(), 10);
    EXPECT_FALSE(host.manager().isSelected);
}

TEST_F(StackMoveTest, AFullStackThatGivesUpItsTopCoinReopens) {
    host.StoreStack(1, {"Coin1", "Coin2", "Coin1", "Coin2", "Coin1", "Coin2", "Coin1", "Coin2",
                        "Coin1", "Coin2"});
    host.Launch();
    ASSERT_EQ(host.stack(1).stackStatus, StackStatus::Full);
    // Picks up the single Coin2 on top, as the coin below it is a Coin1, and puts it on the empty
    // stack 2. Nine coins are left, so the stack must leave the Full state.
    host.Tap(1);
    host.Tap(2);
    EXPECT_EQ(host.stack(1).stackStatus, StackStatus::Open);
    EXPECT_EQ(host.stack(1).stackedCoinsTotal(), 9);
    EXPECT_EQ(host.Coins(2), (Names{"Coin2"}));
}

TEST_F(StackMoveTest, MergeAndLockedStacksIgnoreTaps) {
    host.StoreStack(1, std::vector<std::string>(10, "Coin2"));
    // Matches the coins of the merging stack, so a refused move below is due to its Merge state
    // and not to a different number.
    host.StoreStack(0, {"Coin2"});
    host.Launch();
    ASSERT_EQ(host.stack(1).stackStatus, StackStatus::Merge);
    ASSERT_EQ(host.stack(9).stackStatus, StackStatus::Lock);
    host.Tap(1);
    EXPECT_FALSE(host.manager().isSelected);
    host.Tap(9);
    EXPECT_FALSE(host.manager().isSelected);
    EXPECT_EQ(host.stack(9).stackStatus, StackStatus::Lock);
    // With a run held, a tap on a merging stack does not drop it or move it there.
    host.Tap(0);
    host.Tap(1);
    // This differs from a tap on a full or mismatching stack, which drops the selection: a merging
    // stack ignores the tap altogether.
    EXPECT_TRUE(host.manager().isSelected);
    EXPECT_EQ(host.stack(1).stackedCoinsTotal(), 10);
}

TEST_F(StackMoveTest, TapsAreIgnoredWhilePausedOrOutOfPlay) {
    host.StoreStack(0, {"Coin2"});
    host.Launch();
    // The pause flag and the game state are tried one at a time, so each must block the tap by
    // itself. The last tap succeeds on the same stack, which shows that nothing else was in the
    // way.
    UiManager::Instance->gamePause = true;
    host.Tap(0);
    EXPECT_FALSE(host.manager().isSelected);
    UiManager::Instance->gamePause = false;
    UiManager::Instance->stGame = GameState::BeforePlay;
    host.Tap(0);
    EXPECT_FALSE(host.manager().isSelected);
    UiManager::Instance->stGame = GameState::Play;
    host.Tap(0);
    EXPECT_TRUE(host.manager().isSelected);
}

TEST_F(StackMoveTest, BuyingAStackNeedsItsPriceAndStaysBoughtAfterARestart) {
    host.Store("Coins", 120);
    host.Launch();
    StackMain& five = host.stack(5);
    ASSERT_EQ(five.stackStatus, StackStatus::ReadyToOpen) << "the stack after the last open one";
    ASSERT_EQ(five.unlockPrice, 200);
    // With 120 coins against a price of 200 the tap must change neither the state nor the balance.
    host.Tap(five);
    EXPECT_EQ(five.stackStatus, StackStatus::ReadyToOpen);
    EXPECT_EQ(host.coins(), 120);
    EXPECT_TRUE(five.readytoOpenBroplan->activeSelf());
    EXPECT_FALSE(five.readytoOpenplan->activeSelf());
    UiManager::SetTotalCoins(200);
    // The plan shown for an affordable stack is updated by a running frame, not by setting the
    // coins.
    host.Frames(1);
    EXPECT_TRUE(five.readytoOpenplan->activeSelf()) << "exactly the price is affordable";
    host.Tap(five);
    EXPECT_EQ(five.stackStatus, StackStatus::Open);
    // The whole price is taken: 200 - 200 = 0.
    EXPECT_EQ(host.coins(), 0);
    EXPECT_EQ(engine::Settings::GetInt("Stack5Unlocked"), 1);
    host.Relaunch();
    EXPECT_EQ(host.stack(5).stackStatus, StackStatus::Open);
}

}  // namespace

namespace {

TEST(StackHeldRunTest, ARunThatLeftItsStackWithoutAMoveIsDroppedNotCopied) {
    struct Case {
        const char* what;
        std::function<void(StackMain&)> takeAway;
    };
    // Both cases change stack 0 behind the manager's back while the run is held: the first empties
    // the stack, the second takes one coin out of it.
    const Case cases[] = {
        {"level end", [](StackMain& s) { s.NextLevelAnim(); }},
        {"coin taken from under the run", [](StackMain& s) { s.MoveFromThisStack(); }},
    };
    for (const Case& c : cases) {
        BoardTestHost host;
        host.StoreReturningPlayer();
        host.StoreStack(0, {"Coin1", "Coin1", "Coin2", "Coin2"});
        // A matching coin on the target means a stale run would be accepted there, and copied
        // coins would show up as extra Coin2.
        host.StoreStack(2, {"Coin2"});
        host.Launch();
        host.Tap(0);
        ASSERT_EQ(host.manager().selectedCoinNumber, 2);
        c.takeAway(host.stack(0));
        host.Tap(2);
        EXPECT_EQ(host.Coins(2), (Names{"Coin2"})) << c.what;
        EXPECT_TRUE(host.stack(1).stackedCoins.empty()) << c.what;
        // The tap on stack 2 may start a new selection of its own, which is fine. Only a selection
        // that still points at stack 0 counts as a failure.
        EXPECT_FALSE(host.manager().isSelected &&
                     host.manager().selectedStack.get() == &host.stack(0))
            << c.what;
    }
}

}  // namespace
