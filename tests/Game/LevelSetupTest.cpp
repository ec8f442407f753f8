/*
 * Checks how the stored level decides the coin catalogue, the starting number and the five goals.
 * The catalogue is built at launch, so a test writes its settings first, launches on them and then
 * reads the coins, the goal widgets and LevelSetup. From level 1 on the window of numbers starts
 * at nine times the level, and stored levels outside the playable range are pulled back into it.
 * The final test covers the LevelManager counters with a host of its own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/GameHost.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Game/Board/GameManager.h"
#include "Game/Levels/LevelManager.h"
#include "Game/Levels/LevelSetup.h"
#include "Game/Levels/PrograssionMain.h"
#include "Game/Stacks/CoinNo.h"
#include "Shell/Screens/UiManager.h"
#include "Support/GameFixture.h"

namespace {

class LevelSetupTest : public GameFixture {
  protected:
    // Starts the game on a data folder that already holds what store wrote.
    void LaunchWith(const std::function<void()>& store) { StartWith(11, store); }
    LevelSetup& levels() { return *UiManager::Instance->levelSetup; }
    // An empty slot is listed as \"-\", so a gap fails the comparison with a readable name and the
    // positions after it do not shift.
    std::vector<std::string> CatalogueNames() {
        std::vector<std::string> names;
        for (auto& coin : gm().allCoins)
            names.push_back(coin ? CoinNoName(coin->coinNo) : "-");
        return names;
    }
    // Both ends are included: Names(1, 15) gives fifteen names.
    static std::vector<std::string> Names(int first, int last) {
        std::vector<std::string> names;
        for (int n = first; n <= last; ++n)
            names.push_back("Coin" + std::to_string(n));
        return names;
    }
};

TEST_F(LevelSetupTest, LevelZeroCatalogueEndsWithTheMysteryCoinAndARepeat) {
    LaunchWith([] {});
    std::vector<std::string> expected = Names(1, 15);
    expected.push_back("GrayCoin");
    expected.push_back("Coin15");
    EXPECT_EQ(CatalogueNames(), expected);
    // Level 0 has only fifteen numbers plus the mystery coin for 17 slots. The last slot repeats
    // the one two places back, 16 - 2 = 14, and it is the same object and not a second Coin15.
    EXPECT_EQ(gm().allCoins[16].get(), gm().allCoins[14].get());
    EXPECT_EQ(levels().unlockedCoin, 3);
    EXPECT_EQ(levels().levelCoin, 0);
    EXPECT_EQ(gm().unlockedCoin, 3);
    // The scene's own goals stay at level 0.
    auto& goals = UiManager::Instance->prograssionMain->AllCoinUis;
    ASSERT_EQ(goals.size(), 5u);
    EXPECT_EQ(goals[0].coinName, "Coin7");
    EXPECT_EQ(goals[4].coinName, "Coin15");
}

TEST_F(LevelSetupTest, LaterLevelsShiftTheWindowByNine) {
    struct Case {
        int level;
        int first;
        int unlocked;
        std::vector<std::string> goals;
        std::string lastGoal;
    };
    const Case cases[] = {
        {1, 9, 15, {"Coin16", "Coin18", "Coin20", "Coin22", "Coin24"}, "24"},
        {2, 18, 24, {"Coin25", "Coin27", "Coin29", "Coin31", "Coin33"}, "33"},
        {10, 90, 96, {"Coin97", "Coin99", "Coin101", "Coin103", "Coin105"}, "105"},
    };
    for (const Case& c : cases) {
        LaunchWith([&] { engine::Settings::SetInt("Level", c.level); });
        // Level 2 starts at 2 * 9 = 18 and covers sixteen numbers up to 33. Its unlocked number is
        // 18 + 6 = 24, and the goals run from 25 in steps of two up to the last number, 33. With
        // the mystery coin all 17 slots are taken, so nothing is repeated.
        std::vector<std::string> expected = Names(c.first, c.first + 15);
        expected.push_back("GrayCoin");
        EXPECT_EQ(CatalogueNames(), expected) << c.level;
        EXPECT_EQ(levels().unlockedCoin, c.unlocked) << c.level;
        EXPECT_EQ(levels().levelCoin, c.first) << c.level;
        std::vector<std::string> goals;
        for (auto& goal : UiManager::Instance->prograssionMain->AllCoinUis)
            goals.push_back(goal.coinName);
        EXPECT_EQ(goals, c.goals) << c.level;
        EXPECT_EQ(UiManager::Instance->prograssionMain->lastGoalTxt->text, c.lastGoal);
        // Cutting the four letters of \"Coin\" leaves the bare number that the widget shows, for
        // example \"16\".
        EXPECT_EQ(UiManager::Instance->prograssionMain->AllCoinUis[0].coinNo->text,
                  c.goals[0].substr(4));
    }
}

TEST_F(LevelSetupTest, CoinsTakeTheirColourFromTheirCataloguePosition) {
    LaunchWith([] { engine::Settings::SetInt("Level", 1); });
    const auto& mats = gm().allCoinMats;
    ASSERT_FALSE(mats.empty());
    for (size_t i = 0; i < 16; ++i) {
        ASSERT_TRUE(gm().allCoins[i]);
        // The colour depends on the slot and not on the number: Coin9 sits in slot 0 at level 1
        // and gets the first material. Slots beyond the list of materials start again from its
        // beginning.
        EXPECT_EQ(gm().allCoins[i]->coinMesh->material, mats[i % mats.size()]) << i;
        EXPECT_EQ(levels().FindMaterial(static_cast<int>(i + mats.size())), mats[i % mats.size()]);
    }
    // Labels carry the number, and copies wait out of sight.
    EXPECT_EQ(gm().allCoins[3]->noTxts.at(0)->text, "12");
    EXPECT_FLOAT_EQ(gm().allCoins[3]->transform()->position().x, 1000);
}

TEST_F(LevelSetupTest, WindowsPastNineHundredNinetyNineLeaveGapsFilledFromTwoBack) {
    LaunchWith([] { engine::Settings::SetInt("Level", 110); });
    // 990 .. 999 have bodies, 1000 .. 1005 do not.
    std::vector<std::string> expected = Names(990, 999);
    // The mystery coin follows the last number that has a body, here in slot 10 and not in its
    // usual slot 16.
    expected.push_back("GrayCoin");
    // Each copy may itself be copied: slot 11 takes Coin999 from slot 9, slot 12 the mystery coin
    // from slot 10, slot 13 takes Coin999 from slot 11, and so on in turn up to slot 16.
    for (size_t i = 11; i < 17; ++i)
        expected.push_back(expected[i - 2]);
    EXPECT_EQ(CatalogueNames(), expected);
}

TEST_F(LevelSetupTest, CorruptStoredLevelsStillBuildACatalogue) {
    struct Case {
        std::string name;
        std::function<void()> store;
    };
    const Case cases[] = {
        {"negative", [] { engine::Settings::SetInt("Level", -3); }},
        {"huge", [] { engine::Settings::SetInt("Level", INT_MAX); }},
        {"lowest", [] { engine::Settings::SetInt("Level", INT_MIN); }},
        {"text", [] { engine::Settings::SetString("Level", "three"); }},
        {"float", [] { engine::Settings::SetFloat("Level", 2.5f); }},
    };
    for (const Case& c : cases) {
        LaunchWith(c.store);
        ASSERT_NE(UiManager::Instance, nullptr) << c.name;
        // The catalogue keeps its 17 slots whatever was stored, including values of another type
        // under the same key.
        EXPECT_EQ(gm().allCoins.size(), 17u) << c.name;
        EXPECT_NE(gm().GetCoinOnly("GrayCoin"), nullptr) << c.name;
        host_->Seconds(1);
        EXPECT_TRUE(UiManager::IsPlaying()) << c.name;
    }
}

TEST_F(LevelSetupTest, StoredLevelsPastTheCatalogueDealFromTheNearestPlayableLevel) {
    struct Case {
        int stored;
        int level;
    };
    // Level 110 starts at 990 and still has ten numbers with bodies. Level 111 would start at 999
    // and have just one, so it and everything above fall back to 110.
    const Case cases[] = {{-1, 0}, {INT_MIN, 0}, {111, 110}, {500, 110}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        LaunchWith([&] {
            engine::Settings::SetInt("Level", c.stored);
            engine::Settings::SetInt("FirstGame", 1);
            engine::Settings::SetInt("tutoDone", 1);
        });
        EXPECT_EQ(levels().curLevel, c.level);
        // Level 0 starts at Coin1, so the product 0 needs the extra 1; level 110 gives Coin990.
        EXPECT_EQ(CatalogueNames().front(),
                  "Coin" + std::to_string(c.level * 9 + (c.level ? 0 : 1)));
        host_->Seconds(0.5);
        // The total is read before the deal. A deal may cost coins, so afterwards it may be lower
        // but not higher.
        const int coins = UiManager::TotalCoins();
        gm().BtnDealNew();
        host_->Seconds(1);
        int numbered = 0;
        for (auto& stack : gm().allStack)
            for (auto& coin : stack->stackedCoins)
                if (coin->coinNo != CoinNo::GrayCoin) {
                    ++numbered;
                    EXPECT_GE(CoinPrintedNumber(coin->coinNo), c.level * 9);
                }
        EXPECT_GT(numbered, 0) << "a board of numbers, not of mystery coins";
        // Reading the stored key also shows that the corrected level was written back, for example
        // 110 in place of 500.
        EXPECT_EQ(engine::Settings::GetInt("Level", -1), c.level) << "no level jump";
        EXPECT_LE(UiManager::TotalCoins(), coins) << "no discoveries paid out";
    }
}

TEST_F(LevelSetupTest, RestoredCoinsComeFromTheStoredLevelsCatalogue) {
    // Coin12 exists in level 1's catalogue; stacks restore after the catalogue is built.
    LaunchWith([] {
        engine::Settings::SetInt("Level", 1);
        engine::Settings::SetInt("FirstGame", 1);
        engine::Settings::SetString("Stack0Coin0", "Coin12");
        engine::Settings::SetString("Stack0Coin1", "Coin12");
    });
    host_->Seconds(0.5);
    auto& stack = *gm().allStack.at(0);
    // Both coins must be there: 12 lies in level 1's window of 9 to 24, so neither may be dropped
    // on restoring.
    ASSERT_EQ(stack.stackedCoins.size(), 2u);
    EXPECT_EQ(stack.stackedCoins[0]->coinNo, CoinNo::Coin12);
}

TEST(LevelManagerCounters, ReadTheirDefaultsAndStoredValues) {
    engine::Log::SetEcho(false);
    TempDir folder("levels-counters");
    const auto& dir = folder.path();
    {
        // The host lives in an inner block so that its end can be observed: the Instance must be
        // null afterwards. The folder is declared outside and outlives it.
        GameHost host(SeededOptions(dir, 1));
        EXPECT_EQ(LevelManager::LevelIndex(), 0);
        // The index counts from 0 and the displayed level from 1. They are stored under separate
        // keys, so setting one does not stand in for setting the other.
        EXPECT_EQ(LevelManager::LevelDisplay(), 1);
        LevelManager::SetLevelIndex(4);
        LevelManager::SetLevelDisplay(5);
        EXPECT_EQ(engine::Settings::GetInt("Level", 0), 4);
        EXPECT_EQ(engine::Settings::GetInt("LvlDisplay", 0), 5);
        ASSERT_NE(LevelManager::Instance, nullptr);
    }
    EXPECT_EQ(LevelManager::Instance, nullptr);
}

}  // namespace
