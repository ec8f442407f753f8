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

    static inline UiManager* Instance = nullptr;
    static constexpr std::string_view CoinString = StoredKeys::Coins;
    static constexpr std::string_view LvlName = StoredKeys::Level;
    static constexpr std::string_view LvlDisplay = StoredKeys::LvlDisplay;
    static constexpr int defaultCoins = 170;

    Hook splash;
    Hook play;
    Hook beforePlay;
    Hook fail;
    Hook win;
    Hook levelStartExtraCalls;
    Hook onBeforePlayStartExtraCalls;
    bool WaitToStart = false;
    bool gamePause = false;
    GameState stGame = GameState::Splash;
    float timer = 1;
    AllCanvases allCanvas;
    engine::Ref<engine::GameObject> completedUi;
    engine::Ref<GameManager> gameManager;
    engine::Ref<TutorialMain> tutorialMain;
    engine::Ref<PrograssionMain> prograssionMain;
    engine::Ref<AdsMain> adsMain;
    engine::Ref<LevelSetup> levelSetup;
    engine::Ref<GoogleAdsManager> googleAdsManager;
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

    static int TotalCoins();
    static void SetTotalCoins(int coins);

    void Play();
    void HomeScreenLoad();
    void RestartGame();
    void SendEmail();
    void SetFirstGame();
    void AwardCoins(int addedBonus, int levelNumber, float stepMultiplier);
    void AwardCoinsAtPool(int addedBonus, float stepMultiplier);
    void ShowWaitTimerTxt(float totalDuration, std::function<void()> action);
    void SetCoinTextPlayArea(int coins, float duration);
    void SetForFirstCall();
    void MakeTf(engine::GameObject* thisObject);
    void SlowFastTime(bool slowTime);
    engine::Routine CallSuccessCanvas(float waitTime);
    engine::Routine CallGameOverCanvas(float waitTime);
    void SetTries();
    void ResetTries();
    void CheckRetries();

    // The counter shows the stored balance at the moment of the refresh.
    void RefreshCoinText();
};
