/*
 * Follows a discovered coin number through the goals, the rewards and the change of level in a
 * running game. Tests prepare stored settings or live fields, report a discovery, let game time
 * pass and compare settings, coins, widgets and stacks. Stored values and rewards change during
 * the call, while marks, flights and the new board follow on a timetable, so many checks sit just
 * before and just after a moment. Settings that the game should read at start have to be written
 * in the callback given to Launch; later writes affect only code that reads them again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "App/GameHost.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Game/Board/GameManager.h"
#include "Game/Levels/LevelSetup.h"
#include "Game/Levels/PrograssionMain.h"
#include "Game/Stacks/CoinNo.h"
#include "Game/Stacks/StackMain.h"
#include "Shell/Screens/UiManager.h"
#include "Support/GameFixture.h"

using engine::Settings;
using engine::Vector3;

namespace {

float Distance(Vector3 a, Vector3 b) {
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// SetUp already launches a game with no extra settings. A test that needs stored values calls
// Launch again and continues with that second game, so objects taken from the first must not be
// used afterwards.
class GoalTest : public GameFixture {
  protected:
    void SetUp() override {
        Launch([] {});
    }
    void Launch(const std::function<void()>& store) { StartWith(17, store, 1); }
    PrograssionMain& goals() { return *UiManager::Instance->prograssionMain; }
    // A discovery as the board reports it: the new highest number, then the goal check.
    void Discover(int number, engine::GameObject* spawn = nullptr) {
        gm().unlockedCoin = number;
        goals().SetProgession("Coin" + std::to_string(number), spawn, nullptr);
    }
    // Ids rather than pointers, so that the snapshot stays usable after some of the roots are
    // destroyed.
    std::set<uint64_t> RootIds() {
        std::set<uint64_t> ids;
        for (auto* root : host_->engine().Roots())
            ids.insert(root->InstanceId());
        return ids;
    }
    // Finds coins in flight, which are root objects. The snapshot has to be taken before the
    // discovery, and coins already marked for destruction are left out.
    std::vector<engine::GameObject*> NewCoinRoots(const std::set<uint64_t>& before) {
        std::vector<engine::GameObject*> found;
        for (auto* root : host_->engine().Roots())
            if (!before.contains(root->InstanceId()) && root->GetComponent<Coin>() &&
                !root->IsDestroyRequested())
                found.push_back(root);
        return found;
    }
    // The "|" closes each stack, empty ones too, so a coin that changes stacks changes the list:
    // Coin1 and Coin2 on the first of two stacks read Coin1, Coin2, |, |.
    std::vector<std::string> BoardNames() {
        std::vector<std::string> names;
        for (auto& stack : gm().allStack) {
            for (auto& coin : stack->stackedCoins)
                names.push_back(CoinNoName(coin->coinNo));
            names.push_back("|");
        }
        return names;
    }
    int BoardCoins() {
        int count = 0;
        for (auto& stack : gm().allStack)
            count += static_cast<int>(stack->stackedCoins.size());
        return count;
    }
};

TEST_F(GoalTest, AGoalIsMarkedAfterTheAnimationAndTheNextOneShown) {
    const int coins = UiManager::TotalCoins();
    // Makes 7 a new maximum whatever the start of the game stored.
    Settings::SetInt("MaxCoin", 0);
    Discover(7);
    // Index, settings and coins are final as soon as the call returns; only the widgets wait for
    // the animation.
    EXPECT_EQ(goals().nextGoal, 1);
    EXPECT_EQ(Settings::GetInt("NextGoal", -1), 1);
    EXPECT_EQ(Settings::GetInt("MaxCoin", 0), 7);
    // 7 is a new maximum and also the first goal. A new maximum that is no goal pays 100 in the
    // test of the non-goal flight below.
    EXPECT_EQ(UiManager::TotalCoins(), coins + 150);
    const PrograssionThings& first = goals().AllCoinUis[0];
    const PrograssionThings& second = goals().AllCoinUis[1];
    // The mark has to appear between 2.4 and 2.6 seconds after the discovery.
    host_->Seconds(2.4);
    EXPECT_NE(first.imageBg->sprite, goals().trueMarkSprite);
    host_->Seconds(0.2);
    EXPECT_EQ(first.imageBg->sprite, goals().trueMarkSprite);
    EXPECT_FALSE(first.coinNo->gameObject()->activeSelf());
    EXPECT_EQ(second.imageBg->sprite, goals().selectSprite);
    EXPECT_EQ(second.coinNo->color, goals().selectCoinClr);
}

TEST_F(GoalTest, ANumberThatIsNoMaximumPaysNothing) {
    Settings::SetInt("MaxCoin", 9);
    const int coins = UiManager::TotalCoins();
    Discover(8);
    EXPECT_EQ(UiManager::TotalCoins(), coins);
    EXPECT_EQ(Settings::GetInt("MaxCoin", 0), 9);
    // 8 is not a goal either, so the index stays where it was.
    EXPECT_EQ(goals().nextGoal, 0);
}

TEST_F(GoalTest, DiscoveriesFlyOnlyAfterTheFirstFiveSecondsOfPlay) {
    auto before = RootIds();
    Discover(4);
    EXPECT_TRUE(NewCoinRoots(before).empty());
    // Together the two waits make 5.1 seconds, so the switch must fall between 4.8 and 5.1.
    host_->Seconds(4.8);
    EXPECT_FALSE(goals().effectTrue);
    host_->Seconds(0.3);
    EXPECT_TRUE(goals().effectTrue);
}

TEST_F(GoalTest, ANonGoalDiscoveryFliesToItsPointAndStillPaysTheMaximum) {
    // Past the first five seconds, otherwise no coin would fly.
    host_->Seconds(5.2);
    Settings::SetInt("MaxCoin", 5);
    const int coins = UiManager::TotalCoins();
    const auto before = RootIds();
    engine::GameObject* spawn = gm().allStack[1]->gameObject();
    Discover(8, spawn);
    EXPECT_EQ(UiManager::TotalCoins(), coins + 100);
    const auto flying = NewCoinRoots(before);
    ASSERT_EQ(flying.size(), 1u);
    // The reference turns false when the object is destroyed, which the last check relies on; a
    // plain pointer would dangle by then.
    engine::Ref<engine::GameObject> coin = flying[0];
    EXPECT_EQ(coin->GetComponent<Coin>()->coinNo, CoinNo::Coin8);
    const Vector3 top = goals().topAnimPos->transform().position();
    const Vector3 target = goals().nonGoalWorldPos->transform().position();
    // Counted from the discovery, the coin is at the top point at 0.55 s and still there at 0.95
    // s, near its target at 1.35 s and gone by 1.8 s.
    host_->Seconds(0.55);
    ASSERT_TRUE(coin);
    EXPECT_LT(Distance(coin->transform().position(), top), 0.05f);
    // Two half turns in place, then the flight to the point.
    host_->Seconds(0.4);
    ASSERT_TRUE(coin);
    EXPECT_LT(Distance(coin->transform().position(), top), 0.05f);
    host_->Seconds(0.4);
    ASSERT_TRUE(coin);
    EXPECT_LT(Distance(coin->transform().position(), target), 0.5f);
    host_->Seconds(0.45);
    EXPECT_FALSE(coin);
}

TEST_F(GoalTest, AGoalDiscoveryFliesToItsGoal) {
    host_->Seconds(5.2);
    const auto before = RootIds();
    Discover(7);
    const auto flying = NewCoinRoots(before);
    // No spawn object was given here, and the coin flies all the same.
    ASSERT_EQ(flying.size(), 1u);
    engine::Ref<engine::GameObject> coin = flying[0];
    const Vector3 target = goals().AllCoinUis[0].worldPos->transform().position();
    // The same moment at which the non-goal coin nears its point, so both flights share their
    // timing.
    host_->Seconds(1.35);
    ASSERT_TRUE(coin);
    EXPECT_LT(Distance(coin->transform().position(), target), 0.5f);
}

TEST_F(GoalTest, TheFifthGoalEndsTheLevelAndPaysTheNewMaximum) {
    // Index 4 is the fifth and last goal, the one that 15 fulfils in the first level.
    goals().nextGoal = 4;
    Settings::SetInt("MaxCoin", 13);
    // Counted before the discovery, because ending the level empties the stacks within that call.
    int filled = 0;
    for (auto& stack : gm().allStack)
        filled += stack->stackedCoins.empty() ? 0 : 1;
    const int coins = UiManager::TotalCoins();
    Discover(15);
    // The index starts over for the next level instead of moving on to 5.
    EXPECT_EQ(Settings::GetInt("NextGoal", -1), 0);
    EXPECT_EQ(goals().nextGoal, 0);
    EXPECT_EQ(Settings::GetInt("Level", 0), 1);
    // Each cleared stack pays its merge reward on top.
    EXPECT_EQ(UiManager::TotalCoins() - coins - gm().mergeReward * filled, 100);
}

// Past the last level no numbers have coins, so finishing it ends the level without a change:
// the stored level stays, the board keeps its coins and play goes on.
TEST_F(GoalTest, FinishingTheLastLevelKeepsItAndItsBoard) {
    constexpr int last = LevelSetup::maxLevel;
    Launch([] {
        Settings::SetInt("Level", last);
        Settings::SetInt("FirstGame", 1);
        Settings::SetInt("tutoDone", 1);
    });
    host_->Seconds(0.5);
    ASSERT_EQ(UiManager::Instance->levelSetup->curLevel, last);
    // Puts coins on the board; without them an unchanged board would prove nothing.
    gm().BtnDealNew();
    host_->Seconds(1);
    const std::vector<std::string> board = BoardNames();
    ASSERT_GT(BoardCoins(), 0);
    goals().nextGoal = 4;
    // Numbers move up by 9 with each level, so the fifth goal is 15 in level 0, 24 in level 1 and
    // 9 * last + 15 here.
    Discover(9 * last + 15);
    EXPECT_EQ(Settings::GetInt("NextGoal", -1), 0);
    // Longer than a whole level change takes, so that a late clearing or deal would be noticed.
    host_->Seconds(6);
    EXPECT_EQ(Settings::GetInt("Level", -1), last);
    EXPECT_EQ(UiManager::Instance->levelSetup->curLevel, last);
    EXPECT_FALSE(Settings::HasKey(std::string(LevelSetup::newBoardKey)));
    EXPECT_EQ(BoardNames(), board) << "the board is not cleared for a level that never comes";
    EXPECT_TRUE(UiManager::IsPlaying());
}

TEST_F(GoalTest, TheLevelChangeRunsOnItsSchedule) {
    host_->Seconds(1);
    ASSERT_GT(BoardCoins(), 0);
    engine::GameObject* board = host_->engine().Find("Board");
    ASSERT_NE(board, nullptr);
    const Vector3 home = board->transform().position();
    goals().nextGoal = 4;
    const double t0 = Now();
    Discover(15);
    // Moves to a time measured from the discovery, not from the previous step, so small overshoots
    // of single waits do not add up: at(2.1) after at(1.9) advances by about 0.2 s.
    auto at = [&](double seconds) { host_->Seconds(t0 + seconds - Now()); };

    // Stored level and empty board come first, before the timetable starts; a quit during the
    // change therefore finds the new level already recorded.
    EXPECT_EQ(Settings::GetInt("Level", 0), 1);
    EXPECT_EQ(BoardCoins(), 0);
    at(1.9);
    // The old catalogue stays in place until about two seconds in.
    EXPECT_EQ(gm().allCoins[0]->coinNo, CoinNo::Coin1);
    at(2.1);
    // The new level's catalogue, numbers and goals.
    EXPECT_EQ(gm().allCoins[0]->coinNo, CoinNo::Coin9);
    EXPECT_EQ(gm().unlockedCoin, 15);
    // The first goal was 7 in level 0 and is 7 + 9 = 16 now.
    EXPECT_EQ(goals().AllCoinUis[0].coinName, "Coin16");
    // The mark for the last goal would be due about 2.5 s after the discovery, when the widgets
    // already belong to the new level.
    at(2.7);
    // The finished level's last goal is not ticked on the new level's widgets.
    EXPECT_NE(goals().AllCoinUis[4].imageBg->sprite, goals().trueMarkSprite);
    EXPECT_EQ(goals().AllCoinUis[0].imageBg->sprite, goals().selectSprite);
    // The board leaves its place between 3.2 and 3.5 s and is back between 4.9 and 5.1 s.
    at(3.2);
    EXPECT_LT(Distance(board->transform().position(), home), 1e-4f);
    at(3.5);
    EXPECT_GT(Distance(board->transform().position(), home), 0.1f);
    at(4.9);
    EXPECT_GT(Distance(board->transform().position(), home), 0.1f);
    at(5.1);
    EXPECT_LT(Distance(board->transform().position(), home), 1e-4f);
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(gm().allStack[i]->stackStatus, StackStatus::Open) << i;
    EXPECT_NE(gm().allStack[7]->stackStatus, StackStatus::Open);
    // The board is home but still empty; the deal follows between here and 5.7 s.
    EXPECT_EQ(BoardCoins(), 0);
    at(5.7);
    EXPECT_GT(BoardCoins(), 0);
    for (auto& stack : gm().allStack)
        for (auto& coin : stack->stackedCoins)
            if (coin->coinNo != CoinNo::GrayCoin) {
                // The second level's numbers begin at 9, so a lower one would be left over from
                // the first.
                EXPECT_GE(CoinPrintedNumber(coin->coinNo), 9);
            }
}

TEST_F(GoalTest, ARestartAnywhereInTheLevelChangeGoesOnWithTheNewLevelsBoard) {
    // Seconds after the last goal at which the game quits: before the new catalogue, during
    // the slide, after the stacks were reset, just before and after the new deal.
    for (double quitAfter : {0.0, 1.0, 2.1, 3.5, 5.1, 5.45, 6.0}) {
        SCOPED_TRACE(quitAfter);
        // A fresh game for each quitting time, again in the first level; otherwise the stored
        // level would climb from round to round.
        Launch([] {
            Settings::SetInt("FirstGame", 1);
            Settings::SetInt("tutoDone", 1);
        });
        host_->Seconds(0.5);
        gm().BtnDealNew();
        gm().BtnDealNew();
        host_->Seconds(1);
        ASSERT_GT(BoardCoins(), 0);
        goals().nextGoal = 4;
        Discover(15);
        host_->Seconds(quitAfter);
        // True only for the last time in the list, 6.0, since the deal comes between 5.45 and 5.7
        // s.
        const bool dealt = quitAfter > 5.6;
        const std::vector<std::string> boardBefore = BoardNames();
        const int coinsBefore = UiManager::TotalCoins();
        // Starts again from what is stored. The expectations that follow are the same for each
        // quitting time, whichever step of the change was cut off.
        Relaunch();
        host_->Seconds(1.5);

        EXPECT_EQ(Settings::GetInt("Level", 0), 1);
        EXPECT_EQ(gm().allCoins[0]->coinNo, CoinNo::Coin9);
        EXPECT_EQ(goals().AllCoinUis[0].coinName, "Coin16");
        EXPECT_EQ(goals().nextGoal, 0);
        EXPECT_FALSE(Settings::HasKey(std::string(LevelSetup::newBoardKey)));
        // The new level's layout: the first six open, the seventh open or offered for coins
        // (the level's ad position), the rest not open.
        for (int i = 0; i <= 5; ++i)
            EXPECT_EQ(gm().allStack[i]->stackStatus, StackStatus::Open) << i;
        EXPECT_NE(gm().allStack[6]->stackStatus, StackStatus::Lock);
        EXPECT_NE(gm().allStack[7]->stackStatus, StackStatus::Open);
        ASSERT_GT(BoardCoins(), 0) << "the new board is dealt";
        for (auto& stack : gm().allStack)
            for (auto& coin : stack->stackedCoins)
                if (coin->coinNo != CoinNo::GrayCoin) {
                    EXPECT_GE(CoinPrintedNumber(coin->coinNo), 9) << "an old level's coin";
                }
        // The new board's two deals are free, and a board already dealt is kept as it was.
        EXPECT_EQ(UiManager::TotalCoins(), coinsBefore);
        // Quitting before the deal leaves no new board to compare, so those rounds check only the
        // level of the coins dealt.
        if (dealt) {
            EXPECT_EQ(BoardNames(), boardBefore);
        }
    }
}

TEST_F(GoalTest, ALevelChangeOutsidePlayIsIgnored) {
    UiManager::Instance->SetStateOfGame(GameState::Closed);
    const int coins = BoardCoins();
    UiManager::Instance->levelSetup->NextLevel();
    // Long enough for a whole level change, had one been started.
    host_->Seconds(6);
    EXPECT_EQ(Settings::GetInt("Level", 0), 0);
    EXPECT_EQ(BoardCoins(), coins);
    EXPECT_EQ(gm().allCoins[0]->coinNo, CoinNo::Coin1);
}

TEST_F(GoalTest, TheLastGoalReachedBeforePlayEndsTheLevelWhenPlayStarts) {
    // The goal can be reached while the game is not yet in play: its index is reset at once, but
    // the level change is held back until the state becomes Play.
    UiManager::Instance->stGame = GameState::BeforePlay;
    goals().nextGoal = 4;
    Discover(15);
    EXPECT_EQ(Settings::GetInt("Level", 0), 0);
    EXPECT_EQ(Settings::GetInt("NextGoal", -1), 0);
    // Frames alone must not release the held change.
    host_->Frames(3);
    EXPECT_EQ(Settings::GetInt("Level", 0), 0);
    UiManager::Instance->stGame = GameState::Play;
    host_->Frames(2);
    EXPECT_EQ(Settings::GetInt("Level", 0), 1);
}

TEST_F(GoalTest, StoredGoalIndexMarksGoalsOnTheFirstFrameInPlay) {
    Launch([] {
        Settings::SetInt("FirstGame", 1);
        Settings::SetInt("NextGoal", 2);
    });
    // Checked without letting time pass, so the marks may not depend on the animation: goals 0 and
    // 1 are ticked, 2 is selected, and 3 keeps its plain background and visible number.
    const auto& things = goals().AllCoinUis;
    EXPECT_EQ(goals().nextGoal, 2);
    EXPECT_EQ(things[0].imageBg->sprite, goals().trueMarkSprite);
    EXPECT_EQ(things[1].imageBg->sprite, goals().trueMarkSprite);
    EXPECT_EQ(things[2].imageBg->sprite, goals().selectSprite);
    EXPECT_EQ(things[3].imageBg->sprite, goals().bgSprite);
    EXPECT_TRUE(things[3].coinNo->gameObject()->activeSelf());
}

TEST_F(GoalTest, ACorruptGoalIndexIsHarmless) {
    for (int stored : {-4, 99}) {
        Launch([stored] {
            Settings::SetInt("FirstGame", 1);
            Settings::SetInt("NextGoal", stored);
        });
        host_->Seconds(0.5);
        EXPECT_TRUE(UiManager::IsPlaying()) << stored;
        // Five goals allow the indices 0 to 4, so -4 becomes 0 and 99 becomes 4, and the corrected
        // value is stored.
        EXPECT_EQ(Settings::GetInt("NextGoal", -1), stored < 0 ? 0 : 4) << "clamped and kept";
        Discover(9);
        // 9 is the second goal, and the index becomes the one after the goal found: 2 from either
        // start, even though that is a step back from 4.
        EXPECT_EQ(goals().nextGoal, 2) << stored;
    }
}

TEST_F(GoalTest, RestoredCoinsRediscoverQuietly) {
    // A restored number above the start value is a discovery again, while the game is in play
    // but before discovery flights are allowed.
    Launch([] {
        Settings::SetInt("FirstGame", 1);
        Settings::SetInt("MaxCoin", 3);
        Settings::SetString("Stack0Coin0", "Coin9");
    });
    // Taken before time passes, so that the coins and objects which the rediscovery adds show up
    // as differences.
    const auto before = RootIds();
    const int coins = UiManager::TotalCoins();
    host_->Seconds(0.5);
    EXPECT_GT(gm().unlockedCoin, 3);
    EXPECT_TRUE(NewCoinRoots(before).empty());
    EXPECT_EQ(Settings::GetInt("MaxCoin", 0), gm().unlockedCoin);
    // The reward for a new maximum is paid once, since the stored maximum was 3; the lack of a
    // flight does not withhold it.
    EXPECT_EQ(UiManager::TotalCoins(), coins + 100);
}

}  // namespace
