#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "App/GameHost.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Settings/Settings.h"
#include "Shell/Feedback/AudioManager.h"
#include "Shell/Screens/UiManager.h"

using engine::Settings;

namespace {

// The settings screen of the whole game, driven by clicks.
class SettingsSwitchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("switches-" + std::to_string(rd()));
        host_ = std::make_unique<GameHost>(
            GameOptions{.dataDir = dir_, .seed = 2, .deployment = {}, .buildScene = {}});
        host_->Frames(10);
    }
    void TearDown() override {
        host_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void Click(const std::string& path) {
        ASSERT_EQ(host_->Click(path), "") << path;
        host_->Frames(2);
    }
    bool Shown(const std::string& path) {
        auto* o = host_->engine().Find(path);
        return o && o->activeInHierarchy();
    }
    const std::string panel = "ShellCanvas/Settings/Panel/";
    std::filesystem::path dir_;
    std::unique_ptr<GameHost> host_;
};

TEST_F(SettingsSwitchTest, SwitchesAreStoredShownAndKeptAcrossALaunch) {
    Click("Canvas/Play/SettingsBtn");
    ASSERT_TRUE(Shown("ShellCanvas/Settings"));
    EXPECT_TRUE(UiManager::Instance->gamePause);
    EXPECT_TRUE(Shown(panel + "SoundBtn/SoundOn"));
    EXPECT_FALSE(Shown(panel + "SoundBtn/SoundOff"));

    Click(panel + "SoundBtn");
    EXPECT_FALSE(AudioManager::IsSoundOn());
    EXPECT_EQ(Settings::GetInt("IsSoundOn"), 1);
    EXPECT_TRUE(Shown(panel + "SoundBtn/SoundOff"));
    Click(panel + "VibrateBtn");
    EXPECT_EQ(Settings::GetInt("IsVibrateOn"), 1);
    EXPECT_TRUE(Shown(panel + "VibrateBtn/HapticOff"));

    Click(panel + "PlayBtn");
    EXPECT_FALSE(Shown("ShellCanvas/Settings"));
    EXPECT_FALSE(UiManager::Instance->gamePause);

    host_->Relaunch();
    host_->Frames(10);
    EXPECT_FALSE(AudioManager::IsSoundOn());
    EXPECT_FALSE(AudioManager::IsVibrateOn());
    Click("Canvas/Play/SettingsBtn");
    EXPECT_TRUE(Shown(panel + "SoundBtn/SoundOff"));
    EXPECT_TRUE(Shown(panel + "VibrateBtn/HapticOff"));
    engine::AndroidBridge::Current().TakeCalls();
    Click(panel + "SoundBtn");
    EXPECT_TRUE(AudioManager::IsSoundOn());
    EXPECT_EQ(Settings::GetInt("IsSoundOn"), 0);
}

TEST_F(SettingsSwitchTest, BoardIgnoresTapsWhileTheScreenIsOpen) {
    Click("Canvas/Play/SettingsBtn");
    auto* stack = host_->engine().Find("Board/Stack0");
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(host_->TapObject(stack), "");
    host_->Frames(2);
    EXPECT_EQ(Settings::GetInt("tutoDone0"), 0) << "the paused board does not report the tap";
}

}  // namespace

namespace {

TEST_F(SettingsSwitchTest, RatePromptComesUpAfterTwentyMinutesUntilRatedHighly) {
    EXPECT_FALSE(Shown("ShellCanvas/RateUs"));
    Settings::SetInt("rateCounter", 2);
    host_->Frames(2);
    host_->Relaunch();
    host_->Frames(10);
    ASSERT_TRUE(Shown("ShellCanvas/RateUs"));
    Click("ShellCanvas/RateUs/Rating/Star5");
    Click("ShellCanvas/RateUs/Rating/RateNowBtn");
    EXPECT_EQ(Settings::GetInt("rateCounter"), 100);
    EXPECT_TRUE(Shown("ShellCanvas/RateUs/Thanks"));
    host_->Frames(2);
    host_->Relaunch();
    host_->Frames(10);
    EXPECT_FALSE(Shown("ShellCanvas/RateUs"));
}

}  // namespace
