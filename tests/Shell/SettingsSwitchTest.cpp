/*
 * Drives the whole game by clicks to check the settings screen, the pause that comes with it and
 * the rating prompt. A switch is looked at from three sides: the static query, the stored integer
 * and the icon on show. Relaunching the host then tells what was stored from what was only held in
 * memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "App/GameHost.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Settings/Settings.h"
#include "Shell/Feedback/AudioManager.h"
#include "Shell/Screens/UiManager.h"
#include "Support/GameFixture.h"

using engine::Settings;

namespace {

// The settings screen of the whole game, driven by clicks.
class SettingsSwitchTest : public GameFixture {
  protected:
    void SetUp() override { Start(2, 10); }
    void Click(const std::string& path) { ClickPath(path, 2); }
    const std::string panel = "ShellCanvas/Settings/Panel/";
};

TEST_F(SettingsSwitchTest, SwitchesAreStoredShownAndKeptAcrossALaunch) {
    Click("Canvas/Play/SettingsBtn");
    ASSERT_TRUE(Shown("ShellCanvas/Settings"));
    EXPECT_TRUE(UiManager::Instance->gamePause);
    EXPECT_TRUE(Shown(panel + "SoundBtn/SoundOn"));
    EXPECT_FALSE(Shown(panel + "SoundBtn/SoundOff"));

    Click(panel + "SoundBtn");
    EXPECT_FALSE(AudioManager::IsSoundOn());
    // The stored number runs against the key's name: 1 is kept while the sound is off, and the
    // last click of this test brings back 0 with the sound on.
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
    ASSERT_TRUE(host_->TapObject(stack).ok());
    host_->Frames(2);
    // A tap on this stack in a running game completes the first tutorial step and stores 1 here,
    // so 0 shows that the board took no notice.
    EXPECT_EQ(Settings::GetInt("tutoDone0"), 0) << "the paused board does not report the tap";
}

}  // namespace

namespace {

TEST_F(SettingsSwitchTest, RatePromptComesUpAfterTwentyMinutesUntilRatedHighly) {
    EXPECT_FALSE(Shown("ShellCanvas/RateUs"));
    // With 2 stored, the next launch brings the prompt up. The five star rating then stores 100,
    // the upper end of the counter's range, and the launch after that stays without it.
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
