/*
 * Checks the screens of a started game: whether their objects exist and are wired up, how the play
 * controls are laid out, how timed effects begin and end, and how a win or loss brings up its
 * screen. Screens are reached through ui().allCanvas or by scene path, and time moves only through
 * host_->Seconds and host_->Frames. Values a screen displays are set before the state change that
 * shows it. A reload replaces the UiManager, so references taken earlier must not be used after
 * it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "App/GameHost.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Engine/UI/Animator.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Game/Board/GameManager.h"
#include "Shell/Feedback/AudioManager.h"
#include "Shell/Screens/GameOverCanvas.h"
#include "Shell/Screens/HomeCanvas.h"
#include "Shell/Screens/PersistentCanvas.h"
#include "Shell/Screens/PlayCanvas.h"
#include "Shell/Screens/SettingScreen.h"
#include "Shell/Screens/SuccessCanvas.h"
#include "Shell/Screens/UiManager.h"
#include "Support/GameFixture.h"

namespace {

class ScreensTest : public GameFixture {
  protected:
    void SetUp() override { Start(5, 1); }
    // The expectation does not stop the test, so a missing path is reported by name and null is
    // returned. The scene test depends on this to list every missing path in one run.
    engine::GameObject* Find(const std::string& path) {
        engine::GameObject* object = host_->engine().Find(path);
        EXPECT_NE(object, nullptr) << path;
        return object;
    }
};

// Padding counts digits without the sign, so -3 becomes -03, and longer numbers are not cut.
TEST(HomeCanvasLabel, ShowsAtLeastTwoDigits) {
    const std::pair<int, const char*> cases[] = {
        {1, "Level 01"},    {9, "Level 09"}, {10, "Level 10"},
        {123, "Level 123"}, {0, "Level 00"}, {-3, "Level -03"},
    };
    for (const auto& [level, text] : cases)
        EXPECT_EQ(HomeCanvas::LevelLabel(level), text) << level;
}

TEST_F(ScreensTest, EveryScreenAndButtonIsInTheScene) {
    for (const char* path :
         {"Canvas/Home", "Canvas/Home/PlayButton", "Canvas/Play", "Canvas/Play/DealButton",
          "Canvas/Play/DealButton/PriceTxt", "Canvas/Play/MergeButton", "Canvas/Play/ShuffleButton",
          "Canvas/Play/ComboTxt", "Canvas/Play/Goals/Goal4", "Canvas/Success",
          "Canvas/Success/NextButton", "Canvas/GameOver", "Canvas/GameOver/RetryButton",
          "Canvas/Shop", "Canvas/Shop/Pack6", "Canvas/Shop/CloseButton", "Canvas/Loading",
          "PersistentCanvas/CoinBar", "PersistentCanvas/CoinBar/CoinTxt"})
        Find(path);
    auto* gm = Find("GameManager")->GetComponent<GameManager>();
    ASSERT_NE(gm, nullptr);
    // Comparing pointers proves that the manager refers to these very components, not merely to
    // some button or text.
    EXPECT_EQ(gm->dealBtn.get(), Find("Canvas/Play/DealButton")->GetComponent<engine::Button>());
    EXPECT_EQ(gm->mergeBtn.get(), Find("Canvas/Play/MergeButton")->GetComponent<engine::Button>());
    EXPECT_EQ(gm->shuffleBtn.get(),
              Find("Canvas/Play/ShuffleButton")->GetComponent<engine::Button>());
    EXPECT_EQ(gm->dealPriceTxt.get(),
              Find("Canvas/Play/DealButton/PriceTxt")->GetComponent<engine::Text>());
    EXPECT_EQ(gm->mergeComboTxt.get(), Find("Canvas/Play/ComboTxt")->GetComponent<engine::Text>());
}

// The coin bar sits outside the play canvas but shares the screen with it, so it has to be added
// by hand to the buttons found there.
TEST_F(ScreensTest, PlayControlsLieOnScreenWithoutOverlapping) {
    // Every control of the play screen (the shell adds its own there) and the coin counter.
    std::vector<engine::GameObject*> controls;
    for (auto* button : Find("Canvas/Play")->GetComponentsInChildren<engine::Button>())
        controls.push_back(button->gameObject());
    controls.push_back(Find("PersistentCanvas/CoinBar"));
    for (int g = 0; g < 5; ++g)
        controls.push_back(Find("Canvas/Play/Goals/Goal" + std::to_string(g)));
    std::vector<std::pair<std::string, engine::Rect>> rects;
    // Each object is measured through its own canvas, which puts all rectangles in the same screen
    // coordinates of 540 by 960.
    for (engine::GameObject* object : controls) {
        const std::string path = object->name;
        const engine::Rect r =
            engine::Canvas::Of(object->transform())->ScreenRect(object->transform());
        EXPECT_GE(r.x, 0) << path;
        EXPECT_GE(r.y, 0) << path;
        EXPECT_LE(r.x + r.width, 540) << path;
        EXPECT_LE(r.y + r.height, 960) << path;
        rects.emplace_back(path, r);
    }
    // The coin bar and five goals make six, so nine requires at least three buttons to have been
    // found; otherwise the overlap check could pass on too little.
    ASSERT_GE(rects.size(), 9u);
    // Starting j after i compares each pair once and never a control with itself.
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const engine::Rect& a = rects[i].second;
            const engine::Rect& b = rects[j].second;
            // Two rectangles are apart if one ends before the other begins on either axis.
            // Touching edges count as apart: one ending at x = 100 may sit beside one starting at
            // 100.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x ||
                               a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << rects[i].first << " overlaps " << rects[j].first;
        }
}

TEST_F(ScreensTest, HomeScreenShowsTheStoredLevelAndUnblocksAfterOneSecond) {
    // The level is stored before the home screen is brought up, because the label is filled from
    // the setting at that point.
    engine::Settings::SetInt("LvlDisplay", 4);
    engine::GameObject* home = Find("Canvas/Home");
    ui().MakeTf(home);
    host_->Frames(1);
    EXPECT_EQ(Find("Canvas/Home/LevelTxt")->GetComponent<engine::Text>()->text, "Level 04");
    engine::GameObject* blocking = Find("Canvas/Home/BlockingImg");
    // The blocking image is still active after 0.9 seconds and gone after 1.1, which brackets the
    // one second.
    host_->Seconds(0.9);
    EXPECT_TRUE(blocking->activeSelf());
    host_->Seconds(0.2);
    EXPECT_FALSE(blocking->activeSelf());
}

// A second text during the animation is dropped, not queued: the label keeps "GO", and "AGAIN" has
// to be sent a second time once the clip is over.
TEST_F(ScreensTest, PopUpTextIsIgnoredWhilePlaying) {
    PlayCanvas& play = *ui().allCanvas.playArea;
    engine::Animator* pop = play.scaleTxtAnims.at(0).get();
    auto* label = pop->transform()->GetChild(0)->gameObject()->GetComponent<engine::Text>();
    play.PlayTxtAppearAnim("GO");
    EXPECT_TRUE(pop->IsPlaying());
    EXPECT_EQ(label->text, "GO");
    play.PlayTxtAppearAnim("AGAIN");
    EXPECT_EQ(label->text, "GO");
    // The extra 0.05 seconds carry the run past the clip's last frame.
    host_->Seconds(pop->ClipLength(pop->defaultClip) + 0.05);
    play.PlayTxtAppearAnim("AGAIN");
    EXPECT_EQ(label->text, "AGAIN");
}

TEST_F(ScreensTest, HandPointerFollowsPressesOnlyInVideoMode) {
    PlayCanvas& play = *ui().allCanvas.playArea;
    engine::Image& hand = *play.handleToMove;
    const engine::Vector3 start = play.handleParent->transform().position();
    // Pushing only queues the event; the 0.15 seconds that follow let the game read it and let the
    // hand finish reacting.
    auto press = [&](engine::PointerPhase phase, engine::Vector2 at) {
        host_->engine().input().Push({phase, at, 0, true});
        host_->Seconds(0.15);
    };
    press(engine::PointerPhase::Began, {100, 300});
    press(engine::PointerPhase::Ended, {100, 300});
    EXPECT_FLOAT_EQ(hand.color.a, 0);
    EXPECT_FLOAT_EQ(play.handleParent->transform().position().x, start.x);
    // The same press was ignored a moment ago, with the hand transparent and unmoved, so this flag
    // alone makes the difference.
    play.isVideo = true;
    press(engine::PointerPhase::Began, {100, 300});
    EXPECT_FLOAT_EQ(hand.color.a, 1);
    const engine::Vector3 held = play.handleParent->transform().position();
    EXPECT_NE(held.x, start.x);
    // The release lands at a new x, so the pointer's final position also shows that a release
    // moves the hand before hiding it.
    press(engine::PointerPhase::Ended, {400, 300});
    EXPECT_FLOAT_EQ(hand.color.a, 0);
    // Seen from the camera the pointer moved right.
    EXPECT_GT(play.handleParent->transform().position().x, held.x);
}

TEST_F(ScreensTest, CoinFlourishShowsForItsClipLength) {
    PersistentCanvas& persistent = *ui().allCanvas.persistent;
    ASSERT_TRUE(persistent.partCoin);
    // The clip length replaces the default at start.
    EXPECT_FLOAT_EQ(persistent.animTime, 1.2f);
    persistent.PlayCoinPart();
    EXPECT_TRUE(persistent.partCoin->activeSelf());
    EXPECT_TRUE(persistent.partCoinParticle->IsPlaying());
    // At 1.1 seconds the 1.2 second clip is still running; at 1.3 the object is hidden and its
    // animator disabled.
    host_->Seconds(1.1);
    EXPECT_TRUE(persistent.partCoin->activeSelf());
    host_->Seconds(0.2);
    EXPECT_FALSE(persistent.partCoin->activeSelf());
    EXPECT_FALSE(persistent.partCoinParticle->enabled());
}

TEST_F(ScreensTest, SettingsScreenPausesTheBoardAndReportsTheSwitches) {
    // Calls the engine's Find directly, because here a missing object means a skip, whereas the
    // fixture's helper would record a failure.
    engine::GameObject* settingsObject = host_->engine().Find("ShellCanvas/Settings");
    if (!settingsObject)
        GTEST_SKIP() << "the settings screen is not in this scene";
    auto* settings = settingsObject->GetComponent<SettingScreen>();
    ASSERT_NE(settings, nullptr);
    std::vector<std::string> heard;
    settings->soundOn.AddListener([&] { heard.push_back("soundOn"); });
    settings->soundOff.AddListener([&] { heard.push_back("soundOff"); });
    settings->hapticOn.AddListener([&] { heard.push_back("hapticOn"); });
    settings->hapticOff.AddListener([&] { heard.push_back("hapticOff"); });
    // Activating the screen pauses the game and announces the current switch positions, haptic
    // before sound. A listener must therefore be added before this line to hear them.
    settingsObject->SetActive(true);
    EXPECT_TRUE(ui().gamePause);
    EXPECT_EQ(heard, (std::vector<std::string>{"hapticOn", "soundOn"}));
    // Cleared so that the next comparison holds only the events of the two button presses, each of
    // which turns its switch from on to off.
    heard.clear();
    settings->OnMusicButtonPressed();
    settings->OnVibrateButtonPressed();
    EXPECT_EQ(heard, (std::vector<std::string>{"soundOff", "hapticOff"}));
    EXPECT_FALSE(AudioManager::IsSoundOn());
    settings->PlayBtnClick();
    EXPECT_FALSE(ui().gamePause);
}

TEST_F(ScreensTest, WinShowsTheSuccessScreenWithItsCoinsAndNextReloads) {
    SuccessCanvas& success = *ui().allCanvas.success;
    success.finalCoins = 321;
    // The wait before the result screen is shortened to 0.2 seconds, so the 0.4 below is enough
    // for it to appear.
    ui().timer = 0.2f;
    ui().SetStateOfGame(GameState::Win);
    host_->Seconds(0.4);
    ASSERT_TRUE(success.gameObject()->activeSelf());
    EXPECT_EQ(success.countAdding->text, "321");
    EXPECT_TRUE(success.celebrationParticle->IsPlaying());
    // The sound is checked only when an audio manager with that clip exists and sound is on;
    // otherwise the rest of the test still runs.
    if (AudioManager::Instance && AudioManager::Instance->lvlComplete &&
        AudioManager::IsSoundOn()) {
        EXPECT_TRUE(AudioManager::Instance->lvlComplete->isPlaying());
    }
    // The id is kept instead of the pointer, since a new object might be given the old one's
    // address.
    const uint64_t before = ui().InstanceId();
    EXPECT_TRUE(host_->Click("Canvas/Success/NextButton").ok());
    // One frame handles the click while the old scene is still there, so the success reference can
    // be read once more before the reload.
    host_->Frames(1);
    // The button is spent at once, so a second tap cannot queue another reload.
    EXPECT_FALSE(success.originalBtn->interactable);
    // By now the reload is done: a UiManager with another id is in place and the game is already
    // being played, not waiting on the home screen.
    host_->Seconds(0.1);
    ASSERT_NE(UiManager::Instance, nullptr);
    EXPECT_NE(UiManager::Instance->InstanceId(), before);
    EXPECT_TRUE(UiManager::IsPlaying());
}

// Follows the same path as a win, but the coins are also copied into valueToAdd, and both that
// number and its text must match finalCoins.
TEST_F(ScreensTest, LossShowsTheGameOverScreenWithItsCoins) {
    GameOverCanvas& gameOver = *ui().allCanvas.gameOver;
    gameOver.finalCoins = 45;
    ui().timer = 0.2f;
    ui().SetStateOfGame(GameState::Loss);
    host_->Seconds(0.4);
    ASSERT_TRUE(gameOver.gameObject()->activeSelf());
    EXPECT_EQ(gameOver.valueToAdd, 45);
    EXPECT_EQ(gameOver.countAdding->text, "45");
}

}  // namespace
