#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "App/GameHost.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Engine/UI/Button.h"
#include "Game/Board/GameManager.h"
#include "Shell/Screens/UiManager.h"
#include "Shell/Tutorial/TutorialMain.h"
#include "Support/GameFixture.h"

using engine::Settings;

namespace {

// The whole game on the manual clock, from a fresh install.
class TutorialTest : public GameFixture {
  protected:
    void SetUp() override { Start(3, 10); }
    TutorialMain& tuto() { return *UiManager::Instance->tutorialMain; }
    GameManager& board() { return *UiManager::Instance->gameManager; }
    void TapStack(int index) { GameFixture::TapStack(index, 2); }
    std::string PanelText() { return tuto().tutoTxt->text; }
};

TEST_F(TutorialTest, FreshGameShowsTheFirstStepAndBlocksLaterActions) {
    ASSERT_TRUE(UiManager::IsPlaying());
    EXPECT_EQ(tuto().maxTuto, 4);
    EXPECT_EQ(tuto().tutoReach, 0);
    EXPECT_TRUE(Shown("ShellCanvas/TutoPanel"));
    EXPECT_EQ(PanelText(), "Tap a stack to pick up the coins on its top");
    EXPECT_TRUE(Shown("ShellCanvas/SelectPointer"));
    EXPECT_FALSE(Shown("ShellCanvas/MovePointer"));
    EXPECT_FALSE(tuto().CanDoThisTask("DEAL"));
    EXPECT_FALSE(tuto().CanDoThisTask("MERGE"));
    EXPECT_TRUE(tuto().CanDoThisTask("SELECT"));
    EXPECT_TRUE(tuto().CanDoThisTask("NO_SUCH_STEP")) << "an unknown name compares with step 0";
}

TEST_F(TutorialTest, StackTapsWalkTheFirstStepsAndProgressIsStored) {
    TapStack(0);
    EXPECT_EQ(Settings::GetInt("tutoDone0"), 1);
    EXPECT_EQ(tuto().tutoReach, 1);
    EXPECT_EQ(PanelText(), "Now tap this empty stack to drop them here") << "shown at once";
    EXPECT_FALSE(Shown("ShellCanvas/SelectPointer"));
    EXPECT_TRUE(Shown("ShellCanvas/MovePointer"));

    TapStack(2);
    EXPECT_EQ(Settings::GetInt("tutoDone1"), 1);
    EXPECT_EQ(tuto().tutoReach, 2);
    EXPECT_TRUE(PanelText().find("MERGE") != std::string::npos);
    EXPECT_TRUE(Shown("Canvas/Play/MergeOverlay"));
    // The deal button sits behind the overlay, the merge button stays above it.
    EXPECT_EQ(board().dealBtn->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(host_->engine().Find("Canvas/Play/MergeOverlay")->transform().GetSiblingIndex(), 1);
    EXPECT_GT(board().mergeBtn->transform()->GetSiblingIndex(), 1);
    EXPECT_FALSE(board().dealBtn->interactable);

    host_->Frames(2);
    host_->Relaunch();
    host_->Frames(10);
    EXPECT_EQ(tuto().tutoReach, 2) << "a restart resumes at the first step not done";
    EXPECT_TRUE(PanelText().find("MERGE") != std::string::npos);
}

TEST_F(TutorialTest, MergeReportShowsTheDealStepAfterItsDelay) {
    tuto().TutoTaskComplete("SELECT", 0, false);
    tuto().TutoTaskComplete("MOVE", 0, false);
    tuto().TutoTaskComplete("MERGE", 1, false);
    EXPECT_EQ(tuto().tutoReach, 3);
    EXPECT_FALSE(Shown("ShellCanvas/TutoPanel")) << "hidden while the delay runs";
    EXPECT_EQ(board().unlockedCoin, 2);
    EXPECT_TRUE(board().dealBtn->interactable);
    host_->Seconds(0.9);
    EXPECT_FALSE(Shown("ShellCanvas/TutoPanel"));
    host_->Seconds(0.2);
    EXPECT_TRUE(Shown("ShellCanvas/TutoPanel"));
    EXPECT_EQ(PanelText(), "Press DEAL to get new coins on the board");
    EXPECT_TRUE(Shown("Canvas/Play/DealOverlay"));
    EXPECT_EQ(board().mergeBtn->transform()->GetSiblingIndex(), 0);
    EXPECT_TRUE(tuto().CanDoThisTask("DEAL"));

    tuto().TutoTaskComplete("DEAL", 15, false);
    EXPECT_TRUE(tuto().tutoDone);
    EXPECT_EQ(Settings::GetInt("tutoDone"), 1);
    EXPECT_FALSE(Shown("ShellCanvas/TutoPanel"));
    EXPECT_FALSE(Shown("Canvas/Play/DealOverlay"));
    EXPECT_TRUE(tuto().CanDoThisTask("MERGE"));
    host_->Seconds(16);
    EXPECT_FALSE(Shown("ShellCanvas/TutoPanel")) << "no step comes back after the last";
}

TEST_F(TutorialTest, ALaterStepTappedEarlyIsMarkedInAdvance) {
    tuto().TutoTaskComplete("MOVE", 0, true);
    EXPECT_EQ(Settings::GetInt("tutoDone1"), 1);
    EXPECT_EQ(tuto().tutoReach, 0) << "the current step stays";
    EXPECT_EQ(PanelText(), "Tap a stack to pick up the coins on its top");
    tuto().TutoTaskComplete("SELECT", 0, true);
    EXPECT_EQ(tuto().tutoReach, 2) << "the step done in advance is skipped";
    tuto().TutoTaskComplete("DEAL", 0, false);
    EXPECT_EQ(Settings::GetInt("tutoDone3"), 0) << "not current and not a stack tap: ignored";
}

TEST_F(TutorialTest, AllStepKeysDoneFinishesTheTutorialAtStart) {
    for (int i = 0; i < 4; ++i)
        Settings::SetInt(TutorialMain::StepKey(i), 1);
    host_->Frames(2);
    host_->Relaunch();
    host_->Frames(10);
    EXPECT_TRUE(tuto().tutoDone);
    EXPECT_FALSE(Shown("ShellCanvas/TutoPanel"));
    EXPECT_TRUE(tuto().CanDoThisTask("DEAL"));
}

TEST_F(TutorialTest, NoCoinHintNeedsAReadyInterstitialAndLeavesWithCoins) {
    tuto().SetNoCoinTuto();
    EXPECT_FALSE(tuto().noCoinTutoOn) << "no interstitial is ever ready";

    // Shown as the scene would with a ready advertisement; a balance that affords a deal
    // closes it in the next frame of play.
    tuto().noCoinTutoOn = true;
    host_->engine().Find("Canvas/Play/NoCoinDealPointer")->SetActive(true);
    UiManager::SetTotalCoins(board().baseDealPrice);
    host_->Frames(1);
    EXPECT_FALSE(tuto().noCoinTutoOn);
    EXPECT_FALSE(Shown("Canvas/Play/NoCoinDealPointer"));
}

TEST(TutorialSteps, DuplicateNamesUseTheLaterStepAndEmptyStepsFinish) {
    engine::Log::SetEcho(false);
    engine::Engine engine;
    auto* tuto = engine.CreateObject("Tutorial")->AddComponent<TutorialMain>();
    for (const char* name : {"A", "B", "A"}) {
        TutoThings step;
        step.name = name;
        tuto->allTutorials.push_back(step);
    }
    tuto->LoadData();
    EXPECT_FALSE(tuto->CanDoThisTask("A")) << "the later A is step 2";
    EXPECT_FALSE(tuto->CanDoThisTask("B"));
    tuto->tutoReach = 2;
    EXPECT_TRUE(tuto->CanDoThisTask("A"));

    tuto->allTutorials.clear();
    tuto->tutoDone = false;
    tuto->LoadData();
    EXPECT_TRUE(tuto->tutoDone);
    tuto->TutoTaskComplete("A", 0, false);  // nothing to index: no crash
}

}  // namespace
