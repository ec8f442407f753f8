/*
 * Tests the sound and vibration switches and the sounds they control, on a scene that BuildSound
 * sets up. The fixture builds that scene again on Relaunch, so a switch can outlast a restart only
 * through the stored settings. Played sounds are counted in the engine's audio record and
 * vibrations are read as calls on the Android bridge. Both gather entries as a test runs, so tests
 * compare with an earlier count or empty the record first.
 */
#include <string>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Platform/Platform.h"
#include "Shell/Feedback/AudioManager.h"
#include "Shell/Feedback/VibrationController.h"
#include "Support/GameFixture.h"

using engine::Settings;

namespace {

// The sound objects of the scene: the manager with its sources and the vibration controller.
void BuildSound(engine::Engine& engine) {
    engine::GameObject* root = engine.CreateObject("Audio");
    // Kept inactive until the sources are assigned, so the components first become active with
    // their fields set.
    root->SetActive(false);
    auto* audio = root->AddComponent<AudioManager>();
    auto add = [&](const char* name) {
        auto* s =
            engine.CreateObject(name, &root->transform())->AddComponent<engine::AudioSource>();
        s->clip = name;
        return s;
    };
    audio->audioSourceSfx = add("music");
    audio->btnClick = add("click");
    audio->lvlFail = add("fail");
    audio->lvlComplete = add("complete");
    audio->upgradeBtSource = add("upgrade");
    audio->coinSource = {add("coin0"), add("coin1")};
    root->AddComponent<VibrationController>();
    root->SetActive(true);
}

class AudioManagerTest : public ShellFixture {
  protected:
    void SetUp() override {
        // Set before the base SetUp, which starts the game with this builder.
        build = BuildSound;
        ShellFixture::SetUp();
    }
    AudioManager& audio() { return *AudioManager::Instance; }
    // Takes the calls out of the bridge, so each reading holds only those since the last one.
    std::vector<std::string> Calls() { return engine::AndroidBridge::Current().TakeCalls(); }
};

TEST_F(AudioManagerTest, FreshInstallHasSoundAndVibrationOn) {
    ASSERT_NE(AudioManager::Instance, nullptr);
    EXPECT_TRUE(AudioManager::IsSoundOn());
    EXPECT_TRUE(AudioManager::IsVibrateOn());
    EXPECT_TRUE(audio().btnClick->enabled());
}

TEST_F(AudioManagerTest, SoundSwitchIsStoredInvertedAndSurvivesARestart) {
    audio().SetMusicOnOff();
    EXPECT_FALSE(AudioManager::IsSoundOn());
    // The stored value is the reverse of the switch: 1 means off and 0 means on.
    EXPECT_EQ(Settings::GetInt("IsSoundOn"), 1);
    Frames(1);
    Relaunch();
    EXPECT_FALSE(AudioManager::IsSoundOn());
    // Every source is silenced while sound is off, the coin sounds too.
    EXPECT_FALSE(audio().audioSourceSfx->enabled());
    EXPECT_FALSE(audio().coinSource[1]->enabled());

    audio().SetMusicOnOff();
    EXPECT_EQ(Settings::GetInt("IsSoundOn"), 0);
    Frames(1);
    Relaunch();
    EXPECT_TRUE(AudioManager::IsSoundOn());
    EXPECT_TRUE(audio().coinSource[1]->enabled());
}

TEST_F(AudioManagerTest, VibrationSwitchIsStoredAndSurvivesARestart) {
    audio().SetVibrateOnOff();
    EXPECT_EQ(Settings::GetInt("IsVibrateOn"), 1);
    Frames(1);
    Relaunch();
    EXPECT_FALSE(AudioManager::IsVibrateOn());
    // The two switches are stored apart, so turning vibration off leaves sound on.
    EXPECT_TRUE(AudioManager::IsSoundOn());
}

TEST_F(AudioManagerTest, ButtonClickPlaysAndVibratesOnlyWithSoundOn) {
    // Drops earlier calls so that the next reading holds only the click's.
    Calls();
    auto& played = engine::Audio::Current().played();
    const size_t before = played.size();
    audio().OnButtonClick();
    EXPECT_EQ(played.size(), before + 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"vibrate 15"}));

    audio().SetMusicOnOff();
    audio().OnButtonClick();
    EXPECT_EQ(played.size(), before + 1);
    EXPECT_TRUE(Calls().empty()) << "no vibration without sound, even with vibration on";
}

TEST_F(AudioManagerTest, TrivialSoundsRespectTheSwitch) {
    auto& played = engine::Audio::Current().played();
    const size_t before = played.size();
    audio().PlayTrivialSounds(audio().lvlComplete);
    // A null source is skipped, so these two calls add one play.
    audio().PlayTrivialSounds(nullptr);
    EXPECT_EQ(played.size(), before + 1);
    audio().SetMusicOnOff();
    audio().PlayTrivialSounds(audio().lvlFail);
    audio().PlayMusic();
    EXPECT_EQ(played.size(), before + 1);
}

TEST_F(AudioManagerTest, SceneWithoutSourcesStillToggles) {
    // The fixture's manager has to go first, because a later one does not take over Instance. The
    // frame lets the destruction take effect.
    engine::Destroy(AudioManager::Instance->gameObject());
    Frames(1);
    // None of its source fields is assigned, so each call below must cope with null sources and
    // still store the switch.
    auto* bare = engine().CreateObject("Bare")->AddComponent<AudioManager>();
    bare->SetMusicOnOff();
    bare->OnButtonClick();
    bare->PlayMusic();
    bare->StopMusic();
    EXPECT_FALSE(AudioManager::IsSoundOn());
    EXPECT_EQ(Settings::GetInt("IsSoundOn"), 1);
}

TEST_F(AudioManagerTest, SecondManagerDoesNotReplaceTheFirst) {
    AudioManager* first = AudioManager::Instance;
    engine().CreateObject("Other")->AddComponent<AudioManager>();
    EXPECT_EQ(AudioManager::Instance, first);
}

}  // namespace
