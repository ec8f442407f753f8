#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"
#include "Shell/Tutorial/TutoThings.h"

// Walks a new player through the steps of the scene, one at a time; the game asks it whether an
// action is allowed yet and reports finished actions. Progress is stored per step.
class TutorialMain : public engine::Component {
    ENGINE_COMPONENT(TutorialMain)
  public:
    // Index of the current step: the first one not stored as done (0 once all are).
    int tutoReach = 0;
    engine::Ref<engine::GameObject> tutoPanel;
    engine::Ref<engine::Text> tutoTxt;
    // The steps in order, as the scene lays them out.
    std::vector<TutoThings> allTutorials;
    // The whole tutorial is finished (stored under "tutoDone"); every action is allowed.
    bool tutoDone = false;
    // The number of steps, counted at start.
    int maxTuto = 0;
    // The first step has been shown in this scene.
    bool once = false;
    // The two variants of the no-coin hint, which variant shows (1 six times in ten), and
    // whether it shows; it goes once the balance covers a deal or an ad reward starts.
    std::vector<TutoThings> noCoinTuto;
    bool noCoinTutoOn = false;
    int noCoinTutoNo = 0;

    // What the tutorial points at and changes on the board, which lives in the game layer above
    // the shell. The scene wires boardView; empty, or giving nothing, means there is no board.
    struct BoardView {
        engine::Button* dealBtn = nullptr;
        engine::Button* mergeBtn = nullptr;
        int baseDealPrice = 0;
        std::function<void(int coin)> setUnlockedCoin;
        // Whether a step can still be done on the board as it is; whether a step is taught on
        // the fixed tutorial board; lays that board again.
        std::function<bool(const std::string& step)> stepReachable;
        std::function<bool(const std::string& step)> isTaughtBoardStep;
        std::function<void()> relayTutoDeal;
    };
    std::function<std::optional<BoardView>()> boardView;

    void Start() override;
    void Update() override;

    // Refused while the tutorial has not reached the (last) step of that name; a name no step
    // has compares against step 0, so it is allowed.
    bool CanDoThisTask(const std::string& name);
    // The current step named `name` is done and the next shows after waitTime seconds. With
    // isRandom (a stack tap) every undone step of that name is marked done in advance instead,
    // and the current step stays.
    void TutoTaskComplete(const std::string& name, float waitTime, bool isRandom);
    // Shows the no-coin hint only while an interstitial is ready (the ads facade never has one).
    void SetNoCoinTuto();
    void NoCoinTutoDone();

    void LoadData();
    // The first step not stored as done; with none left the tutorial is finished.
    int GetCurTuto();
    void ShowTuto();
    void StartNextTuto(float waitTime);
    void SetText();
    // In the MERGE and DEAL steps, puts the button not being taught behind the step's overlay.
    void ThingsTodoAsPerTutorial();

    // The stored key of step index ("tutoDone0", "tutoDone1", ...).
    static std::string StepKey(int index);

  private:
    std::optional<BoardView> Board() const;
    void KeepStepReachable();
    void EndUnfinishable();
    TutoThings* Current();
    void FinishAll();
    void AfterTaskReport();
};
