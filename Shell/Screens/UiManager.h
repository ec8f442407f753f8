#pragma once

#include <string_view>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Engine/UI/UiEvent.h"
#include "Shell/Screens/AllCanvases.h"
#include "Shell/Screens/GameState.h"
#include "Util/StoredKeys.h"

#include <functional>

class GameManager;
class TutorialMain;
class PrograssionMain;
class AdsMain;
class LevelSetup;
class GoogleAdsManager;

// Scene-wide controller of the game state, the screens and the coin balance; every other
// component reaches the scene-wide ones through its Instance.
class UiManager : public engine::Component {
    ENGINE_COMPONENT(UiManager)
  public:
    using Hook = engine::UiEvent<>;

    // The scene's manager; the last one to wake keeps it, as the scene just built plays.
    static inline UiManager* Instance = nullptr;
    // The stored keys of the balance and of the two level numbers (the level owns the latter).
    static constexpr std::string_view CoinString = StoredKeys::Coins;
    static constexpr std::string_view LvlName = StoredKeys::Level;
    static constexpr std::string_view LvlDisplay = StoredKeys::LvlDisplay;
    // The balance of a fresh install.
    static constexpr int defaultCoins = 170;

    // Fired on entering the state of the same name; fail and win at the end of the game-over
    // and success routines. Their listeners, which show and hide the screens, are the scene's.
    Hook splash;
    Hook play;
    Hook beforePlay;
    Hook fail;
    Hook win;
    // Run at the end of the countdown just before Play (only when there is a countdown), and
    // right after entering BeforePlay.
    Hook levelStartExtraCalls;
    Hook onBeforePlayStartExtraCalls;
    // Play starts only after a three-second countdown.
    bool WaitToStart = false;
    // Set while the settings screen is open; the board ignores taps meanwhile.
    bool gamePause = false;
    GameState stGame = GameState::Splash;
    // Seconds the success and game-over routines wait before their hooks; set it before Win
    // or Loss.
    float timer = 1;
    AllCanvases allCanvas;
    // Held for the scene; nothing here uses it.
    engine::Ref<engine::GameObject> completedUi;
    // The scene-wide components, reached through SceneRef(&UiManager::gameManager) and the like.
    engine::Ref<GameManager> gameManager;
    engine::Ref<TutorialMain> tutorialMain;
    engine::Ref<PrograssionMain> prograssionMain;
    engine::Ref<AdsMain> adsMain;
    engine::Ref<LevelSetup> levelSetup;
    engine::Ref<GoogleAdsManager> googleAdsManager;
    // SetForFirstCall has clicked once; it does nothing more in this scene.
    bool startMove = false;
    // What SendEmail opens: the support e-mail is the deposit panel's, in a layer above the
    // shell, so the scene wires it; empty, SendEmail only says it is missing.
    std::function<void()> sendServiceEmail;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // State queries on the current instance; all false without one.
    static bool IsPlaying();
    static bool IsBeforePlay();
    static bool ClosedGamePlay();
    static bool NotPlayAndClosed();

    GameState StateOfGame() const { return stGame; }
    // Throws std::out_of_range for an undefined state, after storing it.
    void SetStateOfGame(GameState state);
    float Timer() const { return timer; }
    void SetTimer(float value) { timer = value; }

    // The stored balance ("Coins", defaultCoins when absent); setting it leaves the counter as
    // it is.
    static int TotalCoins();
    static void SetTotalCoins(int coins);

    // BeforePlay, then Play at once or after the countdown.
    void Play();
    // Reloads the scene: the game is one scene, so this is every screen's way back.
    void HomeScreenLoad();
    // Erases every stored key, marks "RestartGame", unpauses and reloads.
    void RestartGame();
    void SendEmail();
    // Marks "Times" on the first start and refreshes the counter.
    void SetFirstGame();
    // A win reward: addedBonus and two random draws that grow with levelNumber * stepMultiplier.
    // It adds to the success screen's finalCoins and pays the whole sum, so a second call in one
    // scene pays the first again.
    void AwardCoins(int addedBonus, int levelNumber, float stepMultiplier);
    // A smaller reward, addedBonus + 120 .. 169 + 2 * floor(10 * stepMultiplier); it replaces
    // finalCoins.
    void AwardCoinsAtPool(int addedBonus, float stepMultiplier);
    // Counts totalDuration seconds down on the play screen's pop-up, then calls action.
    void ShowWaitTimerTxt(float totalDuration, std::function<void()> action);
    // Refreshes the counter after duration seconds (at once for 0 or less); coins is not
    // used, the counter shows the balance at the refresh.
    void SetCoinTextPlayArea(int coins, float duration);
    // Polled by the scene: the first touch over a selected "UiDrag" element clicks the
    // persistent button, once.
    void SetForFirstCall();
    // Toggles the object's active state.
    void MakeTf(engine::GameObject* thisObject);
    // True: slow motion (time scale 0.45) from 0.3 s on, for one second of game time; false:
    // normal speed at once.
    void SlowFastTime(bool slowTime);
    // Each waits waitTime seconds, then fires win or fail (the success wait is split over two
    // fixed steps, the game-over one starts at the frame's end).
    engine::Routine CallSuccessCanvas(float waitTime);
    engine::Routine CallGameOverCanvas(float waitTime);
    // The try counter ("Tries"); CheckRetries clicks the persistent button when it is 1 or
    // more, and resets it.
    void SetTries();
    void ResetTries();
    void CheckRetries();

    // The counter shows the stored balance at the moment of the refresh.
    void RefreshCoinText();
};
