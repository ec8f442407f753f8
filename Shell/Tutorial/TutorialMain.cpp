#include "Shell/Tutorial/TutorialMain.h"

#include "Engine/Core/Random.h"
#include "Engine/Settings/Settings.h"
#include "Shell/Ads/GoogleAdsManager.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/SceneRefs.h"
#include "Shell/Screens/UiManager.h"
#include "Util/DebugLog.h"
#include "Util/StoredKeys.h"

using engine::Settings;

namespace {

const std::string kDoneKey{StoredKeys::TutoDone};
const std::string kLevelKey{StoredKeys::Level};

void Show(const engine::Ref<engine::GameObject>& object, bool on) {
    if (object && object->activeSelf() != on)
        object->SetActive(on);
}

void ShowStepObjects(const TutoThings& step, bool on) {
    Show(step.blackCanvas, on);
    for (const auto& o : step.setOnObjects)
        Show(o, on);
}

}  // namespace

std::string TutorialMain::StepKey(int index) {
    return StoredKeys::TutoStep(index);
}

TutoThings* TutorialMain::Current() {
    if (tutoReach < 0 || tutoReach >= static_cast<int>(allTutorials.size()))
        return nullptr;
    return &allTutorials[tutoReach];
}

void TutorialMain::Start() {
    LoadData();
}

void TutorialMain::LoadData() {
    maxTuto = static_cast<int>(allTutorials.size());
    tutoDone = Settings::GetInt(kDoneKey, 0) != 0;
    for (int i = 0; i < maxTuto; ++i)
        allTutorials[i].done = Settings::GetInt(StepKey(i), 0) != 0;
    tutoReach = GetCurTuto();
    Show(tutoPanel, !tutoDone);
}

int TutorialMain::GetCurTuto() {
    for (int i = 0; i < static_cast<int>(allTutorials.size()); ++i) {
        allTutorials[i].done = Settings::GetInt(StepKey(i), 0) != 0;
        if (!allTutorials[i].done)
            return i;
    }
    tutoDone = true;
    Show(tutoPanel, false);
    return 0;
}

void TutorialMain::Update() {
    if (!UiManager::IsPlaying())
        return;
    if (!once && !tutoDone) {
        ShowTuto();
        once = true;
    }
    if (once && !tutoDone)
        KeepStepReachable();
    const auto board = Board();
    if (noCoinTutoOn && board && UiManager::TotalCoins() >= board->baseDealPrice)
        NoCoinTutoDone();
}

// The steps are taught on one board and the deal stays blocked until they are done, so a board
// on which the current step can no longer be done would hold the game for good. The steps up to
// the current one start again on the taught board instead. A player past the first level has a
// board of their own and no need of the lesson: the tutorial ends rather than take that board.
void TutorialMain::KeepStepReachable() {
    TutoThings* step = Current();
    const auto board = Board();
    if (!step || !board || (!board->stepReachable || board->stepReachable(step->name)))
        return;
    if (Settings::GetInt(kLevelKey, 0) > 0) {
        DebugLog::LogWarning("Tutorial: the step \"" + step->name +
                             "\" cannot be done on this board past the first level; the "
                             "tutorial ends");
        EndUnfinishable();
        return;
    }
    DebugLog::LogWarning("Tutorial: the board no longer allows the step \"" + step->name +
                         "\"; the taught board is laid again");
    if (board->relayTutoDeal)
        board->relayTutoDeal();
    // A board step done in advance was done on a board that is gone; kept, it would skip its
    // lesson on the new one and leave the next step without its coins.
    for (int i = 0; i < maxTuto; ++i) {
        if (i > tutoReach &&
            !(board->isTaughtBoardStep && board->isTaughtBoardStep(allTutorials[i].name)))
            continue;
        allTutorials[i].done = false;
        Settings::SetInt(StepKey(i), 0);
    }
    StartNextTuto(0);
    AfterTaskReport();
    // A scene whose taught stacks cannot hold the taught board (locked, say) would be laid
    // again every frame; it gets no tutorial instead.
    if (!tutoDone && Current() && board->stepReachable && !board->stepReachable(Current()->name)) {
        DebugLog::LogWarning(
            "Tutorial: the taught board does not fit this board; the tutorial "
            "ends");
        EndUnfinishable();
    }
}

void TutorialMain::EndUnfinishable() {
    FinishAll();
    for (const auto& each : allTutorials)
        ShowStepObjects(each, false);
}

std::optional<TutorialMain::BoardView> TutorialMain::Board() const {
    return boardView ? boardView() : std::nullopt;
}

void TutorialMain::FinishAll() {
    tutoDone = true;
    Settings::SetInt(kDoneKey, 1);
    Show(tutoPanel, false);
}

void TutorialMain::ShowTuto() {
    if (tutoReach >= maxTuto || tutoDone || !Current()) {
        FinishAll();
        return;
    }
    Show(tutoPanel, true);
    SetText();
    ShowStepObjects(*Current(), true);
    ThingsTodoAsPerTutorial();
}

void TutorialMain::SetText() {
    TutoThings* step = Current();
    if (!step)
        return;
    if (tutoTxt)
        tutoTxt->text = step->textToShow;
    Show(tutoPanel, true);
}

void TutorialMain::ThingsTodoAsPerTutorial() {
    TutoThings* step = Current();
    const auto board = Board();
    if (!step || !board)
        return;
    // The button that is not being taught goes first among its siblings and the overlay second,
    // so the overlay is drawn over it and the taught button stays on top.
    engine::Button* behind = nullptr;
    if (step->name == "MERGE")
        behind = board->dealBtn;
    else if (step->name == "DEAL")
        behind = board->mergeBtn;
    if (!behind)
        return;
    behind->transform()->SetSiblingIndex(0);
    if (step->blackCanvas)
        step->blackCanvas->transform().SetSiblingIndex(1);
}

bool TutorialMain::CanDoThisTask(const std::string& name) {
    if (tutoDone)
        return true;
    int k = 0;
    for (int i = 0; i < static_cast<int>(allTutorials.size()); ++i)
        if (allTutorials[i].name == name)
            k = i;
    DebugLog::Log(std::to_string(k) + " " + std::to_string(tutoReach));
    return tutoReach >= k;
}

void TutorialMain::TutoTaskComplete(const std::string& name, float waitTime, bool isRandom) {
    if (tutoDone)
        return;
    TutoThings* step = Current();
    if (step && step->name == name && !step->done) {
        step->done = true;
        Settings::SetInt(StepKey(tutoReach), 1);
        StartNextTuto(waitTime);
    } else if (isRandom) {
        for (int i = 0; i < static_cast<int>(allTutorials.size()); ++i) {
            if (allTutorials[i].name == name && !allTutorials[i].done) {
                allTutorials[i].done = true;
                Settings::SetInt(StepKey(i), 1);
            }
        }
    } else {
        return;
    }
    AfterTaskReport();
}

void TutorialMain::AfterTaskReport() {
    const auto board = Board();
    if (!board)
        return;
    if (board->dealBtn)
        board->dealBtn->interactable = tutoReach > 2;
    TutoThings* step = Current();
    if (step && !tutoDone && step->name == "DEAL" && board->setUnlockedCoin)
        board->setUnlockedCoin(2);
}

void TutorialMain::StartNextTuto(float waitTime) {
    tutoReach = GetCurTuto();
    for (const auto& step : allTutorials)
        ShowStepObjects(step, false);
    if (tutoReach >= maxTuto || tutoDone) {
        FinishAll();
        return;
    }
    if (waitTime > 0) {
        Show(tutoPanel, false);
        Extensions::Wait(this, waitTime, [this] { ShowTuto(); });
    } else {
        ShowTuto();
    }
}

void TutorialMain::SetNoCoinTuto() {
    if (noCoinTutoOn)
        return;
    GoogleAdsManager* ads = SceneRef(&UiManager::googleAdsManager);
    if (!ads || !ads->IsInterstitialReady())
        return;
    if (noCoinTuto.size() < 2) {
        DebugLog::LogWarning("SetNoCoinTuto: the scene gives fewer than two hint variants");
        return;
    }
    noCoinTutoOn = true;
    noCoinTutoNo = engine::Random::Range(0, 10) < 6 ? 1 : 0;
    const TutoThings& hint = noCoinTuto[noCoinTutoNo];
    Show(tutoPanel, true);
    if (tutoTxt)
        tutoTxt->text = hint.textToShow;
    ShowStepObjects(hint, true);
}

void TutorialMain::NoCoinTutoDone() {
    if (!noCoinTutoOn)
        return;
    noCoinTutoOn = false;
    Show(tutoPanel, false);
    for (const auto& hint : noCoinTuto)
        ShowStepObjects(hint, false);
}
