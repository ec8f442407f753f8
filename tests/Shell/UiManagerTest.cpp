/*
 * Drives the game scene on the manual clock and checks UiManager: its states and their hooks, the
 * coin balance, restarts, retries and the first drag. A test usually adds listeners to hooks,
 * changes the state or presses something, runs frames and then compares what fired and when. The
 * balance is kept in the settings and shown by the counter on the persistent canvas, so both are
 * checked after awards and restarts. The fixture leaves the game in Splash; the first frame takes
 * it to Play, which is why many tests begin by running one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "App/GameHost.h"
#include "Deposit/Journal/Purchase.h"
#include "Deposit/Panels/ContactUsUI.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Settings/SettingsStore.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/PersistentCanvas.h"
#include "Shell/Screens/PlayCanvas.h"
#include "Shell/Screens/SuccessCanvas.h"
#include "Shell/Screens/UiManager.h"
#include "Shell/Tutorial/TutorialMain.h"
#include "Support/GameFixture.h"

using engine::Settings;

namespace {

class UiManagerTest : public GameFixture {
  protected:
    // Runs no frame of play, so a test can still add listeners or change options before the game
    // leaves Splash.
    void SetUp() override { Start(7); }
    std::string Counter() { return ui().allCanvas.persistent->coinTxt->text; }
};

TEST_F(UiManagerTest, FreshInstallShowsTheStartingBalanceAndMarksTheFirstStart) {
    ASSERT_NE(UiManager::Instance, nullptr);
    EXPECT_EQ(Settings::GetInt("Times", 0), 1);
    EXPECT_EQ(UiManager::TotalCoins(), 170);
    EXPECT_EQ(Counter(), "170");
    // 170 is the fallback for a missing key, and reading the balance must not store it.
    EXPECT_FALSE(Settings::HasKey("Coins"));
}

TEST_F(UiManagerTest, WithoutCountdownPlayStartsOnTheFirstFrameAndSkipsLevelStartCalls) {
    int levelStarts = 0;
    int beforePlays = 0;
    std::vector<GameState> seenOnPlay;
    ui().levelStartExtraCalls.AddListener([&] { ++levelStarts; });
    ui().onBeforePlayStartExtraCalls.AddListener([&] { ++beforePlays; });
    // Records the state at the moment the hook fires: it has to be Play already, as listeners may
    // ask for it.
    ui().play.AddListener([&] { seenOnPlay.push_back(ui().stGame); });
    EXPECT_EQ(ui().stGame, GameState::Splash);
    host_->Frames(1);
    EXPECT_TRUE(UiManager::IsPlaying());
    // These calls belong to the countdown, which is off here; the calls before play still run
    // once.
    EXPECT_EQ(levelStarts, 0);
    EXPECT_EQ(beforePlays, 1);
    EXPECT_EQ(seenOnPlay, std::vector<GameState>{GameState::Play});
    EXPECT_EQ(host_->engine().time().targetFrameRate, 60);
}

TEST_F(UiManagerTest, CountdownHoldsBeforePlayForThreeSecondsAndPopsEachDigitOnce) {
    // Has to be set before the first frame, since that frame would otherwise go straight to Play.
    ui().WaitToStart = true;
    int levelStarts = 0;
    GameState stateAtLevelStart = GameState::Splash;
    ui().levelStartExtraCalls.AddListener([&] {
        ++levelStarts;
        stateAtLevelStart = ui().stGame;
    });
    engine::Animator* pop = ui().allCanvas.playArea->scaleTxtAnims.at(0).get();
    auto* label = pop->transform()->GetChild(0)->gameObject()->GetComponent<engine::Text>();
    std::vector<std::string> shown;
    // 2 stands for not playing. It lies above the progress of a running pop-up, so the first frame
    // of a new one also reads as a fall.
    float lastProgress = 2;
    double playAt = -1;
    // Runs one second past the countdown, so a surplus pop-up after the last digit would be seen
    // as well.
    while (Now() < 4) {
        host_->Frames(1);
        // A pop-up that starts again reads as its progress falling back.
        if (pop->IsPlaying() && pop->NormalizedTime() < lastProgress &&
            (shown.empty() || shown.back() != label->text))
            shown.push_back(label->text);
        lastProgress = pop->IsPlaying() ? pop->NormalizedTime() : 2;
        if (playAt < 0 && UiManager::IsPlaying())
            playAt = Now();
        if (playAt < 0) {
            EXPECT_TRUE(UiManager::IsBeforePlay());
        }
    }
    // The tolerance of 0.05 s is three frames at 60 frames a second.
    EXPECT_NEAR(playAt, 3, 0.05);
    EXPECT_EQ(levelStarts, 1);
    EXPECT_EQ(stateAtLevelStart, GameState::BeforePlay);
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
}

TEST_F(UiManagerTest, WinAndLossHandOverAfterTheirDelays) {
    host_->Frames(1);
    struct Case {
        GameState state;
        // A pointer to member lets the table name a hook without tying it to one UiManager object;
        // it is applied to ui() in the loop.
        UiManager::Hook UiManager::*hook;
        double earliest, latest;
    };
    // Win waits two fixed steps and twice half the timer; loss the end of the frame and the timer.
    const Case cases[] = {
        {GameState::Win, &UiManager::win, 1.0, 1.0 + 3 * engine::Time::kFixedStep},
        {GameState::Loss, &UiManager::fail, 1.0, 1.0 + 2.0 / 60}};
    for (const Case& c : cases) {
        // Stays at -1 if the hook never fires, which then fails the check against the earliest
        // time.
        double firedAt = -1;
        // The listener writes to a variable of this loop pass, so it has to be removed through its
        // id before the pass ends; a later call would write to a variable that is gone.
        const auto id = (ui().*c.hook).AddListener([&] { firedAt = Now(); });
        ui().timer = 1;
        const double start = Now();
        ui().SetStateOfGame(c.state);
        // Longer than the latest time allowed for either case, so a late hook is measured and not
        // missed.
        host_->Seconds(1.5);
        EXPECT_GE(firedAt - start, c.earliest) << static_cast<int>(c.state);
        EXPECT_LE(firedAt - start, c.latest + 1e-6) << static_cast<int>(c.state);
        (ui().*c.hook).RemoveListener(id);
    }
}

TEST_F(UiManagerTest, ClosedFiresNoHookAndEveryStateQueryReadsFalse) {
    host_->Frames(1);
    int fired = 0;
    for (auto* hook : {&ui().splash, &ui().play, &ui().beforePlay, &ui().win, &ui().fail})
        hook->AddListener([&] { ++fired; });
    ui().SetStateOfGame(GameState::Closed);
    // Two seconds, so that a hook fired after a delay would be counted too.
    host_->Seconds(2);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(UiManager::ClosedGamePlay());
    // True only if the game is neither playing nor closed: false here because of Closed, true for
    // Win below.
    EXPECT_FALSE(UiManager::NotPlayAndClosed());
    EXPECT_FALSE(UiManager::IsPlaying());
    EXPECT_FALSE(UiManager::IsBeforePlay());
    ui().SetStateOfGame(GameState::Win);
    EXPECT_TRUE(UiManager::NotPlayAndClosed());
}

TEST_F(UiManagerTest, UndefinedStateIsStoredAndRejected) {
    host_->Frames(1);
    // The value is stored before it is rejected, so the exception leaves stGame at 9. Code that
    // catches it has to set a valid state itself.
    EXPECT_THROW(ui().SetStateOfGame(static_cast<GameState>(9)), std::out_of_range);
    EXPECT_EQ(static_cast<int>(ui().stGame), 9);
}

TEST_F(UiManagerTest, AwardCoinsAccumulatesTheWinRewardAcrossCalls) {
    host_->Frames(1);
    const int start = UiManager::TotalCoins();
    ui().AwardCoins(10, 4, 2.5f);
    const int first = ui().allCanvas.success->finalCoins;
    // s = 10: a in [290, 910), b in [a + 80, a + 620), plus the bonus.
    EXPECT_GE(first, 10 + 290 + 370);
    // The largest sum is 10 + 909 + 1528 = 2447, just below this bound of 2448; the smallest, 10 +
    // 290 + 370 = 670, is allowed.
    EXPECT_LT(first, 10 + 909 + 909 + 620);
    EXPECT_EQ(UiManager::TotalCoins(), start + first);
    ui().AwardCoins(10, 4, 2.5f);
    const int second = ui().allCanvas.success->finalCoins;
    EXPECT_GT(second, first);
    // finalCoins goes on from the first call, so second already contains first, and the balance
    // grows by the full new total. With 700 and then 1500 it would rise by 2200.
    EXPECT_EQ(UiManager::TotalCoins(), start + first + second);
    // The counter gets time to reach the new balance, which is stored at once.
    host_->Seconds(0.6);
    EXPECT_EQ(Counter(), std::to_string(start + first + second));
}

TEST_F(UiManagerTest, AwardCoinsAtPoolReplacesTheWinReward) {
    host_->Frames(1);
    // A reward left over from before. The new one lies between 153 and 202, so any part of the
    // 5000 still in it would break the upper bound.
    ui().allCanvas.success->finalCoins = 5000;
    const int start = UiManager::TotalCoins();
    ui().AwardCoinsAtPool(3, 1.5f);
    const int reward = ui().allCanvas.success->finalCoins;
    // s = 15: r in [135, 185).
    EXPECT_GE(reward, 3 + 15 + 135);
    EXPECT_LT(reward, 3 + 15 + 185);
    EXPECT_EQ(UiManager::TotalCoins(), start + reward);
}

TEST_F(UiManagerTest, RestartGameErasesEverythingAndTheReloadStartsFresh) {
    host_->Frames(2);
    Extensions::ScoreAdder(500, 0, true, 0);
    Settings::SetInt("Level", 3);
    Settings::SetInt("Tries", 2);
    Settings::SetInt("tutoDone", 1);
    ui().gamePause = true;
    std::vector<std::pair<std::string, engine::SettingValue>> rightAfter;
    // Starts as true, so the false expected below can only have been read inside the callback.
    bool pauseAfter = true;
    // From a button, as the scene binds it: inside a frame, so the reload waits for its end.
    Extensions::Wait(&ui(), 0, [&] {
        // The results are copied right here, since the reload at the end of the frame replaces
        // this UiManager and the new game may write settings of its own.
        ui().RestartGame();
        rightAfter = host_->settings().All();
        pauseAfter = ui().gamePause;
    });
    // The id tells the two managers apart; a new object could happen to get the address of the old
    // one.
    const uint64_t before = UiManager::Instance->InstanceId();
    host_->Frames(3);
    ASSERT_EQ(rightAfter.size(), 1u);
    // The marker is written after the erase, otherwise it would be lost with everything else.
    EXPECT_EQ(rightAfter[0].first, "RestartGame");
    EXPECT_EQ(Settings::GetInt("RestartGame", 0), 1);
    EXPECT_FALSE(pauseAfter);
    ASSERT_NE(UiManager::Instance, nullptr);
    EXPECT_NE(UiManager::Instance->InstanceId(), before);
    EXPECT_EQ(UiManager::TotalCoins(), 170);
    EXPECT_EQ(Counter(), "170");
    EXPECT_EQ(Settings::GetInt("Level", 0), 0);
    ASSERT_TRUE(UiManager::Instance->tutorialMain);
    EXPECT_FALSE(UiManager::Instance->tutorialMain->tutoDone);
    EXPECT_EQ(UiManager::Instance->tutorialMain->GetCurTuto(), 0);
}

TEST_F(UiManagerTest, SlowMotionStartsAfterAMomentAndEndsAfterOneGameSecond) {
    host_->Frames(1);
    ui().SlowFastTime(true);
    // The checks enclose both changes, counted as host_->Seconds does: the scale drops between
    // 0.25 and 0.35 s and is back at 1 between 1.25 and 1.45 s.
    host_->Seconds(0.25);
    EXPECT_DOUBLE_EQ(engine::Time::TimeScale(), 1);
    host_->Seconds(0.1);
    EXPECT_DOUBLE_EQ(engine::Time::TimeScale(), 0.45);
    host_->Seconds(0.9);
    EXPECT_DOUBLE_EQ(engine::Time::TimeScale(), 0.45);
    host_->Seconds(0.2);
    EXPECT_DOUBLE_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(UiManagerTest, RetriesClickThePersistentButtonOnceAndReset) {
    host_->Frames(1);
    int clicks = 0;
    ui().allCanvas.persistent->btn->onClick.AddListener([&] { ++clicks; });
    ui().CheckRetries();
    EXPECT_EQ(clicks, 0);
    ui().SetTries();
    ui().SetTries();
    EXPECT_EQ(Settings::GetInt("Tries", 0), 2);
    // Two stored tries still give one click: the count is only compared with zero and then reset.
    ui().CheckRetries();
    EXPECT_EQ(clicks, 1);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Settings::GetInt("Tries", -1), 0);
    ui().SetTries();
    ui().ResetTries();
    ui().CheckRetries();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiManagerTest, MakeTfTogglesAndIgnoresNothing) {
    host_->Frames(1);
    engine::GameObject* shop = host_->engine().Find("Canvas/Shop");
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(shop->activeSelf());
    ui().MakeTf(shop);
    EXPECT_TRUE(shop->activeSelf());
    ui().MakeTf(shop);
    EXPECT_FALSE(shop->activeSelf());
    // A null object has to be accepted and ignored.
    ui().MakeTf(nullptr);
}

TEST_F(UiManagerTest, CoinBarOpensTheShop) {
    host_->Frames(1);
    EXPECT_TRUE(host_->Click("PersistentCanvas/CoinBar").ok());
    host_->Frames(1);
    EXPECT_TRUE(host_->engine().Find("Canvas/Shop")->activeSelf());
    EXPECT_TRUE(host_->Click("Canvas/Shop/CloseButton").ok());
    host_->Frames(1);
    EXPECT_FALSE(host_->engine().Find("Canvas/Shop")->activeSelf());
}

TEST_F(UiManagerTest, RelaunchKeepsTheBalance) {
    host_->Frames(1);
    // 170 - 40 = 130. From here on the balance is stored and no longer the fallback, so the
    // relaunch has to read it back.
    Extensions::ScoreRemover(40);
    host_->Frames(1);
    host_->Relaunch();
    EXPECT_EQ(UiManager::TotalCoins(), 130);
    EXPECT_EQ(Counter(), "130");
}

TEST_F(UiManagerTest, StoredValuesOfTheWrongTypeFallBackToTheirDefaults) {
    // Text where a number is expected, and a float where an integer is: reading must give the
    // default and not throw. The next award counts from that default, 170 + 5 = 175, and replaces
    // the bad value.
    Settings::SetString("Coins", "lots");
    Settings::SetFloat("Times", 0.5f);
    Settings::SetString("Tries", "x");
    host_->Relaunch();
    host_->Frames(1);
    EXPECT_TRUE(UiManager::IsPlaying());
    EXPECT_EQ(Counter(), "170");
    ui().CheckRetries();
    Extensions::ScoreAdder(5, 0, true, 0);
    EXPECT_EQ(UiManager::TotalCoins(), 175);
    EXPECT_EQ(Counter(), "175");
}

TEST(UiManagerWithoutScene, QueriesReadFalseAndBalanceFallsBack) {
    // Needs a process state without a game: a fixture that ran before must have cleared Instance.
    ASSERT_EQ(UiManager::Instance, nullptr);
    EXPECT_FALSE(UiManager::IsPlaying());
    EXPECT_FALSE(UiManager::NotPlayAndClosed());
    engine::Log::SetEcho(false);
    EXPECT_EQ(UiManager::TotalCoins(), 170);
}

}  // namespace

namespace {

TEST_F(UiManagerTest, FirstDragOnTheBoardClicksThePersistentButtonOnce) {
    host_->Frames(1);
    int clicks = 0;
    ui().allCanvas.persistent->btn->onClick.AddListener([&] { ++clicks; });
    engine::GameObject* play = host_->engine().Find("Canvas/Play");
    engine::GameObject* drag = host_->engine().CreateObject("DragArea", &play->transform());
    // The tag makes this element count as a drag area; FirstDragIgnoresUntaggedElements does the
    // same press without it.
    drag->tag = "UiDrag";
    drag->transform().SetSize({400, 400});
    drag->AddComponent<engine::Image>();
    auto* canvas = engine::Canvas::Of(drag->transform());
    // Taken from the screen rectangle and not written as fixed numbers, so the press hits the
    // panel whatever the canvas scale.
    const engine::Vector2 centre = canvas->ScreenRect(drag->transform()).Center();
    auto& events = engine::EventSystem::Current();
    // One whole press. The call is made twice while the pointer is down, so a click per call would
    // show up as 2. The selection is set by hand after the frame that handles the press.
    auto press = [&] {
        host_->engine().input().Push({engine::PointerPhase::Began, centre, 0, true});
        host_->Frames(1);
        events.SetSelectedGameObject(drag);
        ui().SetForFirstCall();
        ui().SetForFirstCall();
        host_->engine().input().Push({engine::PointerPhase::Ended, centre, 0, true});
        host_->Frames(1);
    };
    // Nothing pressed: nothing happens.
    ui().SetForFirstCall();
    EXPECT_EQ(clicks, 0);
    press();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ui().startMove);
    // startMove is still set from the first press, so a later press gives no further click.
    press();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiManagerTest, SendEmailOpensTheSupportMailOfTheDepositPanel) {
    host_->Frames(1);
    auto& opened = engine::Platform::Current().openedUrls;
    // The list belongs to the platform object and may hold addresses from earlier; emptied, it
    // shows just what this call opens.
    opened.clear();
    ui().SendEmail();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], ContactUsUI::ServiceEmailUrl(Purchases::UnansweredRef()));
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(opened[0].rfind("mailto:", 0), 0u) << opened[0];
}

TEST_F(UiManagerTest, FirstDragIgnoresUntaggedElements) {
    host_->Frames(1);
    int clicks = 0;
    ui().allCanvas.persistent->btn->onClick.AddListener([&] { ++clicks; });
    engine::GameObject* play = host_->engine().Find("Canvas/Play");
    engine::GameObject* plain = host_->engine().CreateObject("Plain", &play->transform());
    plain->transform().SetSize({400, 400});
    plain->AddComponent<engine::Image>();
    const engine::Vector2 centre =
        engine::Canvas::Of(plain->transform())->ScreenRect(plain->transform()).Center();
    host_->engine().input().Push({engine::PointerPhase::Began, centre, 0, true});
    host_->Frames(1);
    engine::EventSystem::Current().SetSelectedGameObject(plain);
    ui().SetForFirstCall();
    EXPECT_EQ(clicks, 0);
    // startMove stays off as well, so a press elsewhere does not use up the first drag.
    EXPECT_FALSE(ui().startMove);
}

}  // namespace
