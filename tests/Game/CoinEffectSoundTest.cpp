/*
 * Checks the sound, vibration and emoji feedback of a launched board. Playback is observed through
 * the audio service's list of played clips, and vibration through the calls recorded by the
 * Android bridge. Both are emptied before the action under test, so that launch activity does not
 * count. The game state and the sound switch decide what a coin sound may do.
 */
#include <gtest/gtest.h>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Platform/Platform.h"
#include "Game/Board/CoinsScript.h"
#include "Game/Board/EmojiSelector.h"
#include "Shell/Feedback/AudioManager.h"
#include "Support/BoardTestHost.h"

namespace {

class CoinEffectSoundTest : public ReturningPlayerBoardTest {
  protected:
    // The launch has to come first, because the component is found in the loaded scene. Two
    // sources are required since the tests index audios[0] and audios[1].
    void SetUp() override {
        ReturningPlayerBoardTest::SetUp();
        host.Launch();
        sounds = host.engine().Find("CoinSounds")->GetComponent<CoinsScript>();
        ASSERT_NE(sounds, nullptr);
        ASSERT_GE(sounds->audios.size(), 2u);
    }
    // Returns the service's own list by reference, so clearing it here resets what later checks
    // see.
    std::vector<std::string>& played() {
        return host.engine().GetService<engine::Audio>().played();
    }
    CoinsScript* sounds = nullptr;
};

TEST_F(CoinEffectSoundTest, CoinSoundsPlayOutsidePlayAndAlwaysBuzz) {
    auto& bridge = engine::AndroidBridge::Current();
    // Taking the calls also removes them, so the check below sees just the vibration of this one
    // sound.
    bridge.TakeCalls();
    played().clear();
    sounds->PlayThisCoinSound(0);
    EXPECT_TRUE(played().empty()) << "the board is in play";
    EXPECT_EQ(bridge.TakeCalls(), (std::vector<std::string>{"vibrate 15"}));
    UiManager::Instance->stGame = GameState::Win;
    sounds->PlayThisCoinSound(1);
    EXPECT_EQ(played(), (std::vector<std::string>{sounds->audios[1]->clip}));
}

TEST_F(CoinEffectSoundTest, NothingWithSoundOffADisabledSourceOrABadIndex) {
    // Outside play a sound would normally be heard, so the silence below comes from the disabled
    // source, the bad indices or the switch, and not from the game state.
    UiManager::Instance->stGame = GameState::Splash;
    auto& bridge = engine::AndroidBridge::Current();
    sounds->audios[0]->SetEnabled(false);
    bridge.TakeCalls();
    played().clear();
    sounds->PlayThisCoinSound(0);
    sounds->PlayThisCoinSound(-1);
    sounds->PlayThisCoinSound(99);
    AudioManager::Instance->SetMusicOnOff();
    ASSERT_FALSE(AudioManager::IsSoundOn());
    // Uses source 1, which is still enabled and in range, leaving the sound switch as the cause of
    // the silence. Unlike during play, vibration is withheld too.
    sounds->PlayThisCoinSound(1);
    EXPECT_TRUE(played().empty());
    EXPECT_TRUE(bridge.TakeCalls().empty());
}

TEST_F(CoinEffectSoundTest, TheEmojiBurstPicksFromTheRightSet) {
    auto* emoji = host.engine().Find("Emoji")->GetComponent<EmojiSelector>();
    ASSERT_NE(emoji, nullptr);
    for (bool win : {true, false, true}) {
        emoji->SelectEmoji(win);
        const auto& set = win ? emoji->winEmoji : emoji->loseEmoji;
        EXPECT_NE(std::find(set.begin(), set.end(), emoji->emojiMat->sprite), set.end());
        EXPECT_TRUE(emoji->emojiParticle->IsPlaying());
    }
    // With nothing to pick from, the sprite already set must be left as it is.
    emoji->winEmoji.clear();
    emoji->emojiMat->sprite = "unchanged";
    emoji->SelectEmoji(true);
    EXPECT_EQ(emoji->emojiMat->sprite, "unchanged");
}

}  // namespace
