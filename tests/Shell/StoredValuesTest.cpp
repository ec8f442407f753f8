/*
 * Plants extreme numbers in the settings store and checks that the game starts with usable ones.
 * Values outside their range are clamped, written back and logged, while the coin balance and the
 * launch count stop at INT_MAX instead of wrapping. StartWith receives the lambda that plants the
 * value, and a log capture opened beforehand collects the warnings that Lines counts.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Game/Levels/LevelSetup.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/UiManager.h"
#include "Support/GameFixture.h"

using engine::Settings;

namespace {

class StoredValuesTest : public GameFixture {
  protected:
    // Counts only warnings that contain the fragment, so the same text logged at another level
    // does not add to the result.
    static int Lines(const engine::Log::Capture& log, const std::string& fragment) {
        int count = 0;
        for (const auto& line : log.Lines())
            count += line.level == engine::LogLevel::Warning &&
                     line.text.find(fragment) != std::string::npos;
        return count;
    }
};

TEST_F(StoredValuesTest, ValuesOutsideTheirRangeAreClampedStoredBackAndLogged) {
    struct Case {
        const char* key;
        int stored;
        int kept;  // what the store holds once the game has started
        bool clamped;
    };
    const Case cases[] = {
        {"Coins", -50, 0, true},
        {"Coins", 0, 0, false},
        {"Level", INT_MIN, 0, true},
        {"Level", -1, 0, true},
        {"Level", LevelSetup::maxLevel, LevelSetup::maxLevel, false},
        {"Level", LevelSetup::maxLevel + 1, LevelSetup::maxLevel, true},
        {"Level", INT_MAX, LevelSetup::maxLevel, true},
        {"NextGoal", 7, 4, true},
        {"NextGoal", -1, 0, true},
        {"rateCounter", 250, 100, true},
        {"rateCounter", -4, 0, true},
        {"curAdsStack", -2, 0, true},
        // Counted once more for this launch after the clamp.
        {"gameCounter", -3, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        // Opened before the start, since the clamp logs during it, and anew for each case, so that
        // earlier warnings are not counted.
        engine::Log::Capture log;
        StartWith(
            5, [&] { Settings::SetInt(c.key, c.stored); }, 2);
        // The unusual default makes a missing key fail the cases that expect 0.
        EXPECT_EQ(Settings::GetInt(c.key, 12345), c.kept);
        EXPECT_EQ(Lines(log, std::string("Stored \"") + c.key + "\""), c.clamped ? 1 : 0);
        Seconds(1);
        EXPECT_TRUE(UiManager::IsPlaying());
    }
}

TEST_F(StoredValuesTest, TheBalanceStopsAtTheEndOfItsRangeAndSaysSoOnce) {
    engine::Log::Capture log;
    StartWith(
        5, [] { Settings::SetInt("Coins", INT_MAX - 5); }, 2);
    // INT_MAX - 5 + 100 does not fit an int, so the balance stops at INT_MAX. The second call
    // begins at that limit and must not log again.
    Extensions::ScoreAdder(100, 0, true, 0);
    EXPECT_EQ(UiManager::TotalCoins(), INT_MAX);
    Extensions::ScoreAdder(100, 0, true, 0);
    EXPECT_EQ(UiManager::TotalCoins(), INT_MAX);
    EXPECT_EQ(Lines(log, "Coins reached the end of its range"), 1);
    Extensions::ScoreRemover(10);
    EXPECT_EQ(UiManager::TotalCoins(), INT_MAX - 10) << "and spending works from there";
}

TEST_F(StoredValuesTest, TheLaunchCounterStopsAtTheEndOfItsRange) {
    engine::Log::Capture log;
    // This launch would count one more, which a signed int cannot hold.
    StartWith(
        5, [] { Settings::SetInt("gameCounter", INT_MAX); }, 1);
    EXPECT_EQ(Settings::GetInt("gameCounter"), INT_MAX);
    EXPECT_EQ(Lines(log, "gameCounter reached the end of its range"), 1);
}

}  // namespace
