#include <gtest/gtest.h>

#include <filesystem>

#include "App/GameHost.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Shell/Screens/UiManager.h"

TEST(UiManagerSmoke, Builds) {
    auto dir = std::filesystem::temp_directory_path() / "uim_smoke";
    std::filesystem::remove_all(dir);
    GameHost host(GameOptions{.dataDir = dir, .seed = 1});
    host.Frames(2);
    EXPECT_TRUE(UiManager::IsPlaying());
}
