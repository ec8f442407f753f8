/*
 * Takes the game from scene start to a win or loss and keeps the coin counter in step with the
 * stored balance. Start calls Play, which enters BeforePlay and then Play, directly or through the
 * countdown tween. Win and Loss enter through SetStateOfGame, which starts a routine that fires
 * the matching hook later. The balance lives in Settings rather than in a member, so the label is
 * only a copy that RefreshCoinText renews. Delayed refreshes and slow motion are hosted on this
 * component through Extensions::Wait, so they lapse when it is destroyed.
 */
#include "Shell/Screens/UiManager.h"

#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Tween/Tween.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"
#include "Shell/Input/InputController.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/PersistentCanvas.h"
#include "Shell/Screens/PlayCanvas.h"
#include "Shell/Screens/SuccessCanvas.h"
#include "Util/StaticInstance.h"
#include "Util/StoredKeys.h"
#include "Util/StoredRange.h"

using engine::Settings;

namespace {
const std::string kCoins{UiManager::CoinString};
const std::string kTimes{StoredKeys::Times};
const std::string kTries{StoredKeys::Tries};
const std::string kRestartGame{StoredKeys::RestartGame};

// Splash stands in when there is no instance, so a caller that must tell "no manager" from a real
// Splash has to test Instance itself, as the queries below do.
GameState CurrentState() {
    return UiManager::Instance ? UiManager::Instance->stGame : GameState::Splash;
}
}  // namespace

void UiManager::Awake() {
    RegisterInstance(Instance, this, DuplicateRule::KeepLast);
    // A negative balance can only come from a damaged store; no price check is built for it.
    StoredRange::Clamp(kCoins, defaultCoins, 0, INT_MAX);
    // Runs after the clamp because it also refreshes the counter, which would otherwise show the
    // balance from before the correction.
    SetFirstGame();
}

void UiManager::Start() {
    engine::Engine::Current().time().targetFrameRate = 60;
    Play();
}

void UiManager::OnDestroy() {
    ClearInstance(Instance, this);
}

bool UiManager::IsPlaying() {
    return Instance && CurrentState() == GameState::Play;
}

bool UiManager::IsBeforePlay() {
    return Instance && CurrentState() == GameState::BeforePlay;
}

bool UiManager::ClosedGamePlay() {
    return Instance && CurrentState() == GameState::Closed;
}

bool UiManager::NotPlayAndClosed() {
    // Without this test the Splash fallback of CurrentState would make the result true when there
    // is no manager.
    if (!Instance)
        return false;
    const GameState state = CurrentState();
    return state != GameState::Play && state != GameState::Closed && state != GameState::BeforePlay;
}

// The state is stored before any hook fires, so a listener that queries it already sees the new
// value. Win and Loss change the state at once while their hooks wait for the routine; setting
// either twice starts two routines and fires the hook twice. Entering Play here skips the
// countdown and both extra-call hooks, which belong to Play().
void UiManager::SetStateOfGame(GameState state) {
    stGame = state;
    switch (state) {
        case GameState::Splash:
            splash.Invoke();
            return;
        case GameState::BeforePlay:
            beforePlay.Invoke();
            return;
        case GameState::Play:
            play.Invoke();
            return;
        case GameState::Closed:
            return;
        case GameState::Win:
            StartRoutine(CallSuccessCanvas(timer));
            return;
        case GameState::Loss:
            StartRoutine(CallGameOverCanvas(timer));
            return;
    }
    throw std::out_of_range("stGame: undefined game state " +
                            std::to_string(static_cast<int>(state)));
}

int UiManager::TotalCoins() {
    return Settings::GetInt(kCoins, defaultCoins);
}

void UiManager::SetTotalCoins(int coins) {
    Settings::SetInt(kCoins, coins);
}

// Sets stGame directly instead of calling SetStateOfGame, since the extra-call hooks must run
// between the two states. During a countdown the state stays BeforePlay, so IsPlaying is false
// until the last digit has gone.
void UiManager::Play() {
    stGame = GameState::BeforePlay;
    beforePlay.Invoke();
    if (onBeforePlayStartExtraCalls.ListenerCount() > 0)
        onBeforePlayStartExtraCalls.Invoke();
    if (WaitToStart) {
        ShowWaitTimerTxt(3, [this] {
            if (levelStartExtraCalls.ListenerCount() > 0)
                levelStartExtraCalls.Invoke();
            stGame = GameState::Play;
            play.Invoke();
        });
        return;
    }
    stGame = GameState::Play;
    play.Invoke();
}

void UiManager::HomeScreenLoad() {
    auto& engine = engine::Engine::Current();
    // The game is one scene; reloading it is how every screen returns to the start.
    if (engine.ActiveScene().empty()) {
        engine::Log::Warning("UiManager: no scene was loaded by name, so there is none to reload");
        return;
    }
    engine.LoadScene(engine.ActiveScene());
}

void UiManager::RestartGame() {
    Settings::DeleteAll();
    // Must follow DeleteAll, which would erase the mark too. The coin key stays absent, so the
    // next read of the balance gives defaultCoins.
    Settings::SetInt(kRestartGame, 1);
    gamePause = false;
    HomeScreenLoad();
}

void UiManager::SendEmail() {
    if (!sendServiceEmail) {
        engine::Log::Warning("UiManager: the support e-mail is not available in this build");
        return;
    }
    sendServiceEmail();
}

void UiManager::SetFirstGame() {
    if (Settings::GetInt(kTimes, 0) == 0)
        Settings::SetInt(kTimes, 1);
    RefreshCoinText();
}

void UiManager::AwardCoins(int addedBonus, int levelNumber, float stepMultiplier) {
    // The upper bound of Range is exclusive. For level 7 and a multiplier of 2.5, s is floor(17.5)
    // = 17, so a lies in 283 .. 916; if a comes out as 500, b lies in 580 .. 1119. A larger s
    // widens the range of a at both ends, so the lowest possible reward falls as the highest
    // rises.
    const int s = static_cast<int>(std::floor(static_cast<float>(levelNumber) * stepMultiplier));
    const int a = engine::Random::Range(300 - s, 900 + s);
    const int b = engine::Random::Range(a + 80, a + 620);
    SuccessCanvas* success = allCanvas.success.get();
    // Tested before anything is paid: without a success screen the balance stays as it was.
    if (!success) {
        engine::Log::Warning("UiManager.AwardCoins: the success screen is missing");
        return;
    }
    success->finalCoins += addedBonus + a + b;
    Extensions::ScoreAdder(success->finalCoins, 0, true, 0);
    SetCoinTextPlayArea(TotalCoins(), 0.5f);
    if (allCanvas.playArea)
        Extensions::PlayRealAnim(allCanvas.playArea->coinAnims);
}

void UiManager::AwardCoinsAtPool(int addedBonus, float stepMultiplier) {
    // s counts twice, once on its own and once inside r. With a multiplier of 1.5 and a bonus of
    // 20, s is 15, r is 135 .. 184 and the reward is 170 .. 219.
    const int s = static_cast<int>(std::floor(stepMultiplier * 10.0f));
    const int r = engine::Random::Range(s + 120, s + 170);
    SuccessCanvas* success = allCanvas.success.get();
    if (!success) {
        engine::Log::Warning("UiManager.AwardCoinsAtPool: the success screen is missing");
        return;
    }
    success->finalCoins = addedBonus + s + r;
    Extensions::ScoreAdder(success->finalCoins, 0, true, 0);
    SetCoinTextPlayArea(TotalCoins(), 1);
    if (allCanvas.playArea)
        Extensions::PlayRealAnim(allCanvas.playArea->coinAnims);
}

void UiManager::ShowWaitTimerTxt(float totalDuration, std::function<void()> action) {
    // The tween runs from totalDuration down to 0 over that same time, so t is the number of
    // seconds left.
    engine::Tweens::Number(
        totalDuration, 0, totalDuration,
        [this](float t) {
            // Rounding up keeps a digit for its whole second: 2.3 seconds left still reads "3",
            // and a three-second countdown shows 3, 2, 1. The test for 0 below keeps a final "0"
            // off the screen. This runs on every tween update; PlayTxtAppearAnim ignores the
            // repeats while its pop-up plays.
            const std::string digits = std::to_string(static_cast<int>(std::ceil(t)));
            if (t != 0 && allCanvas.playArea)
                allCanvas.playArea->PlayTxtAppearAnim(digits);
        },
        this)
        .OnComplete([action = std::move(action)] {
            if (action)
                action();
        });
}

void UiManager::SetCoinTextPlayArea(int, float duration) {
    if (duration > 0) {
        // Capturing this is sound because Wait drops the action when its host, this same object,
        // is destroyed first.
        Extensions::Wait(this, duration, [this] { RefreshCoinText(); });
        return;
    }
    RefreshCoinText();
}

void UiManager::RefreshCoinText() {
    PersistentCanvas* persistent = allCanvas.persistent.get();
    if (!persistent || !persistent->coinTxt)
        return;
    persistent->coinTxt->text = std::to_string(TotalCoins());
}

void UiManager::SetForFirstCall() {
    if (startMove || InputController::TouchCount() == 0)
        return;
    InputController::GetTouch(0);
    auto& events = engine::EventSystem::Current();
    engine::GameObject* selected = events.currentSelectedGameObject();
    // A touch that fails this test leaves startMove false, so a later touch can still qualify.
    if (!events.IsPointerOverGameObject() || !selected || selected->tag != "UiDrag")
        return;
    if (allCanvas.persistent && allCanvas.persistent->btn)
        allCanvas.persistent->btn->Click();
    // Set even when there is no button to click, which ends the polling work for this scene either
    // way.
    startMove = true;
}

void UiManager::MakeTf(engine::GameObject* thisObject) {
    if (!thisObject)
        return;
    // Goes by visibility in the hierarchy, not the object's own flag: an object hidden by an
    // inactive parent is switched on, not off.
    thisObject->SetActive(!thisObject->activeInHierarchy());
}

void UiManager::SlowFastTime(bool slowTime) {
    if (!slowTime) {
        engine::Time::SetTimeScale(1);
        return;
    }
    Extensions::Wait(this, 0.3f, [this] {
        engine::Time::SetTimeScale(0.45);
        // Wait counts game time, so this second, begun at scale 0.45, lasts about 2.2 real
        // seconds.
        Extensions::Wait(this, 1, [this] { SlowFastTime(false); });
    });
}

engine::Routine UiManager::CallSuccessCanvas(float waitTime) {
    co_await engine::NextFixedStep{};
    co_await engine::WaitForSeconds{waitTime * 0.5};
    co_await engine::NextFixedStep{};
    co_await engine::WaitForSeconds{waitTime * 0.5};
    // The state is not checked again here, so win fires even if stGame changed during the wait.
    // waitTime is the routine's own copy, so a later SetTimer does not affect a wait already
    // started.
    win.Invoke();
}

engine::Routine UiManager::CallGameOverCanvas(float waitTime) {
    co_await engine::EndOfFrame{};
    co_await engine::WaitForSeconds{waitTime};
    fail.Invoke();
}

void UiManager::SetTries() {
    // Goes through SaturatedAdd because a plain + on a stored INT_MAX would overflow a signed int,
    // which is undefined in C++.
    Settings::SetInt(kTries, StoredRange::SaturatedAdd(Settings::GetInt(kTries, 0), 1, "Tries"));
}

void UiManager::ResetTries() {
    Settings::SetInt(kTries, 0);
}

void UiManager::CheckRetries() {
    if (Settings::GetInt(kTries, 0) < 1)
        return;
    if (allCanvas.persistent && allCanvas.persistent->btn)
        allCanvas.persistent->btn->Click();
    // The count is cleared even when no button was there to click, so the same tries are not acted
    // on by a later call.
    Settings::SetInt(kTries, 0);
}
