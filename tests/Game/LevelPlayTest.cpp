#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "App/GameHost.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Game/Board/GameManager.h"
#include "Game/Levels/LevelSetup.h"
#include "Game/Levels/PrograssionMain.h"
#include "Shell/Screens/UiManager.h"
#include "Support/GameFixture.h"

namespace {

// Plays through two level changes with the real buttons: nothing may log an error, the level
// index and the board must stay consistent, and a relaunch resumes the stored level.
TEST(LevelPlay, TwoLevelChangesThroughPlayKeepTheGameWhole) {
    engine::Log::SetEcho(false);
    TempDir folder("levels-play");
    const auto& dir = folder.path();
    engine::Log::Capture log;
    {
        GameHost host(SeededOptions(dir, 21));
        // A player past the tutorial, so every button is live.
        engine::Settings::SetInt("FirstGame", 1);
        engine::Settings::SetInt("tutoDone", 1);
        host.Relaunch();
        host.Seconds(1);
        for (int level = 1; level <= 2; ++level) {
            for (int i = 0; i < 30; ++i) {
                ASSERT_TRUE(host.Click("Canvas/Play/DealButton").ok());
                host.Seconds(0.3);
                ASSERT_TRUE(host.Click("Canvas/Play/MergeButton").ok());
                host.Seconds(0.3);
            }
            // The buttons really played: deals cost and merges paid.
            EXPECT_NE(UiManager::TotalCoins(), 170);
            PrograssionMain& goals = *UiManager::Instance->prograssionMain;
            GameManager& gm = *UiManager::Instance->gameManager;
            goals.nextGoal = 4;
            const int last = UiManager::Instance->levelSetup->sourceArray.at(15);
            gm.unlockedCoin = last;
            goals.SetProgession("Coin" + std::to_string(last), nullptr, nullptr);
            host.Seconds(6);
            EXPECT_EQ(engine::Settings::GetInt("Level", 0), level);
            EXPECT_EQ(UiManager::Instance->levelSetup->curLevel, level);
            EXPECT_EQ(CoinNoName(gm.allCoins.at(0)->coinNo), "Coin" + std::to_string(9 * level));
        }
        host.Relaunch();
        host.Seconds(1);
        EXPECT_EQ(UiManager::Instance->levelSetup->curLevel, 2);
        EXPECT_EQ(CoinNoName(UiManager::Instance->gameManager->allCoins.at(0)->coinNo), "Coin18");
        EXPECT_TRUE(UiManager::IsPlaying());
    }
    for (const auto& line : log.Lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
