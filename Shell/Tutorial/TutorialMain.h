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
    int tutoReach = 0;
    engine::Ref<engine::GameObject> tutoPanel;
    engine::Ref<engine::Text> tutoTxt;
    std::vector<TutoThings> allTutorials;
    bool tutoDone = false;
    int maxTuto = 0;
    bool once = false;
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

    bool CanDoThisTask(const std::string& name);
    void TutoTaskComplete(const std::string& name, float waitTime, bool isRandom);
    void SetNoCoinTuto();
    void NoCoinTutoDone();

    void LoadData();
    int GetCurTuto();
    void ShowTuto();
    void StartNextTuto(float waitTime);
    void SetText();
    void ThingsTodoAsPerTutorial();

    static std::string StepKey(int index);

  private:
    std::optional<BoardView> Board() const;
    void KeepStepReachable();
    void EndUnfinishable();
    TutoThings* Current();
    void FinishAll();
    void AfterTaskReport();
};
