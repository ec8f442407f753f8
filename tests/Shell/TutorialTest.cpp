/*
 * Plays the tutorial inside the running game: taps, clicks or direct TutoTaskComplete reports move
 * tutoReach through SELECT, MOVE, MERGE and DEAL, while the checks follow the panel, pointers,
 * overlays and the actions CanDoThisTask lets through. Progress is kept in one settings key per
 * step plus the key tutoDone for the whole, and it outlives a relaunch, so several tests write
 * keys, relaunch and look where the tutorial stands. Others mix in arbitrary input and then follow
 * the taught moves to show that the end stays reachable. The last test needs no scene and builds
 * its own step list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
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
    // The same seed for each test keeps the random draws of the game repeatable.
    void SetUp() override { Start(3, 10); }
    // This and board() look the object up through UiManager::Instance on every call, so after a
    // Relaunch they give the objects of the new game. Don't keep their result across a restart.
    TutorialMain& tuto() { return *UiManager::Instance->tutorialMain; }
    GameManager& board() { return *UiManager::Instance->gameManager; }
    void TapStack(int index) { GameFixture::TapStack(index, 2); }
    std::string PanelText() { return tuto().tutoTxt->text; }
    // What the arrows ask for, step by step, as a player who now follows them would do it.
    void FollowTheTaughtMoves(int actions) {
        // Stops when the tutorial is done or the number of actions is used up, so a tutorial that
        // no longer advances ends in a failed check of the caller and not in an endless loop.
        for (int i = 0; i < actions && !tuto().tutoDone; ++i) {
            const std::string step =
                tuto().allTutorials.at(static_cast<size_t>(tuto().tutoReach)).name;
            // Starts out as a failure carrying the step's name, so a step that has no branch below
            // is reported instead of passing unnoticed.
            CommandResult done = CommandResult::Failed("no taught move for step " + step);
            if (step == "SELECT")
                done = host_->TapObject(board().allStack[0]->gameObject());
            else if (step == "MOVE")
                done = host_->TapObject(board().allStack[2]->gameObject());
            else if (step == "MERGE")
                done = host_->Click("Canvas/Play/MergeButton");
            else if (step == "DEAL")
                done = host_->Click("Canvas/Play/DealButton");
            EXPECT_TRUE(done.ok()) << done;
            // Gives the game time to act on the move before the loop reads tutoReach again.
            host_->Seconds(0.3);
        }
    }
};

TEST_F(TutorialTest, FreshGameShowsTheFirstStepAndBlocksLaterActions) {
    ASSERT_TRUE(UiManager::IsPlaying());
    EXPECT_EQ(tuto().maxTuto, 4);
    EXPECT_EQ(tuto().tutoReach, 0);
    EXPECT_TRUE(Shown("TutorialCanvas/TutoPanel"));
    EXPECT_EQ(PanelText(), "Tap this stack to pick up the coins on its top");
    EXPECT_TRUE(Shown("TutorialCanvas/SelectPointer"));
    EXPECT_FALSE(Shown("TutorialCanvas/MovePointer"));
    // The current step is 0, while DEAL is step 3 and MERGE step 2, so both are held back.
    EXPECT_FALSE(tuto().CanDoThisTask("DEAL"));
    EXPECT_FALSE(tuto().CanDoThisTask("MERGE"));
    EXPECT_TRUE(tuto().CanDoThisTask("SELECT"));
    EXPECT_TRUE(tuto().CanDoThisTask("NO_SUCH_STEP")) << "an unknown name compares with step 0";
}

TEST_F(TutorialTest, StackTapsWalkTheFirstStepsAndProgressIsStored) {
    TapStack(0);
    // Each finished step sets its own key, tutoDone followed by the step's index; the plain key
    // tutoDone is for the whole tutorial.
    EXPECT_EQ(Settings::GetInt("tutoDone0"), 1);
    EXPECT_EQ(tuto().tutoReach, 1);
    EXPECT_EQ(PanelText(), "Now tap this stack to drop them on its matching coins")
        << "shown at once";
    EXPECT_FALSE(Shown("TutorialCanvas/SelectPointer"));
    EXPECT_TRUE(Shown("TutorialCanvas/MovePointer"));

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
    // The second argument is the delay in seconds before the next step is shown, the third tells
    // whether the report comes from a stack tap. With delay 0 the first two steps pass at once.
    tuto().TutoTaskComplete("SELECT", 0, false);
    tuto().TutoTaskComplete("MOVE", 0, false);
    tuto().TutoTaskComplete("MERGE", 1, false);
    // The step index, the unlocked coin and the deal button change with the report itself; only
    // the panel and the overlay wait for the delay.
    EXPECT_EQ(tuto().tutoReach, 3);
    EXPECT_FALSE(Shown("TutorialCanvas/TutoPanel")) << "hidden while the delay runs";
    EXPECT_EQ(board().unlockedCoin, 2);
    EXPECT_TRUE(board().dealBtn->interactable);
    // Brackets the delay of one second: still hidden after 0.9 s, shown after 1.1 s.
    host_->Seconds(0.9);
    EXPECT_FALSE(Shown("TutorialCanvas/TutoPanel"));
    host_->Seconds(0.2);
    EXPECT_TRUE(Shown("TutorialCanvas/TutoPanel"));
    EXPECT_EQ(PanelText(), "Press DEAL to get new coins on the board");
    EXPECT_TRUE(Shown("Canvas/Play/DealOverlay"));
    // The roles of the merge step are swapped: now the merge button is the one moved to the back.
    EXPECT_EQ(board().mergeBtn->transform()->GetSiblingIndex(), 0);
    EXPECT_TRUE(tuto().CanDoThisTask("DEAL"));

    tuto().TutoTaskComplete("DEAL", 15, false);
    EXPECT_TRUE(tuto().tutoDone);
    EXPECT_EQ(Settings::GetInt("tutoDone"), 1);
    EXPECT_FALSE(Shown("TutorialCanvas/TutoPanel"));
    EXPECT_FALSE(Shown("Canvas/Play/DealOverlay"));
    EXPECT_TRUE(tuto().CanDoThisTask("MERGE"));
    // The last report carried a delay of 15 s, so 16 s is long enough for a wrongly scheduled
    // panel to turn up.
    host_->Seconds(16);
    EXPECT_FALSE(Shown("TutorialCanvas/TutoPanel")) << "no step comes back after the last";
}

// A stack tap for a step that is not current stores that step's key but leaves tutoReach alone.
// When SELECT is then completed, the search for the next open step passes index 1, already marked,
// and goes from 0 straight to 2.
TEST_F(TutorialTest, ALaterStepTappedEarlyIsMarkedInAdvance) {
    tuto().TutoTaskComplete("MOVE", 0, true);
    EXPECT_EQ(Settings::GetInt("tutoDone1"), 1);
    EXPECT_EQ(tuto().tutoReach, 0) << "the current step stays";
    EXPECT_EQ(PanelText(), "Tap this stack to pick up the coins on its top");
    tuto().TutoTaskComplete("SELECT", 0, true);
    EXPECT_EQ(tuto().tutoReach, 2) << "the step done in advance is skipped";
    tuto().TutoTaskComplete("DEAL", 0, false);
    EXPECT_EQ(Settings::GetInt("tutoDone3"), 0) << "not current and not a stack tap: ignored";
}

TEST_F(TutorialTest, AllStepKeysDoneFinishesTheTutorialAtStart) {
    // Sets the four step keys but not tutoDone itself, so the start has to conclude from the steps
    // that nothing is left.
    for (int i = 0; i < 4; ++i)
        Settings::SetInt(TutorialMain::StepKey(i), 1);
    host_->Frames(2);
    host_->Relaunch();
    host_->Frames(10);
    EXPECT_TRUE(tuto().tutoDone);
    EXPECT_FALSE(Shown("TutorialCanvas/TutoPanel"));
    EXPECT_TRUE(tuto().CanDoThisTask("DEAL"));
}

TEST_F(TutorialTest, NoCoinHintNeedsAReadyInterstitialAndLeavesWithCoins) {
    tuto().SetNoCoinTuto();
    EXPECT_FALSE(tuto().noCoinTutoOn) << "no interstitial is ever ready";

    // Shown as the scene would with a ready advertisement; a balance that affords a deal
    // closes it in the next frame of play.
    tuto().noCoinTutoOn = true;
    host_->engine().Find("Canvas/Play/NoCoinDealPointer")->SetActive(true);
    // Exactly the price of a deal, the lowest balance that has to close the hint.
    UiManager::SetTotalCoins(board().baseDealPrice);
    host_->Frames(1);
    EXPECT_FALSE(tuto().noCoinTutoOn);
    EXPECT_FALSE(Shown("Canvas/Play/NoCoinDealPointer"));
}

class TutorialInputTest : public TutorialTest {
  protected:
    // One random input of a new player: a tap on any stack (the BUY trays and the ad stack
    // among them), any button of the play screen, a pause or a restart.
    void RandomInput(std::mt19937& random) {
        // The draw below picks an index from 0 to 6; a button added to or taken from this list
        // needs that range changed with it.
        static const char* const kButtons[] = {
            "Canvas/Play/DealButton",      "Canvas/Play/MergeButton",  "Canvas/Play/ShuffleButton",
            "Canvas/Play/CoinGiftBtn",     "Canvas/Play/ShuffleAdBtn", "Canvas/Play/DealGiftBtn",
            "Canvas/Play/DoubleRewardBtn",
        };
        // Out of 100 draws, 0 to 49 tap a stack, 50 to 84 click a button, 85 to 95 let time pass
        // and 96 to 99 restart the game.
        const int kind = std::uniform_int_distribution<int>(0, 99)(random);
        if (kind < 50) {
            // Taps stacks 0 to 11, so the board must have at least twelve; the index is not
            // checked.
            const int stack = std::uniform_int_distribution<int>(0, 11)(random);
            EXPECT_TRUE(host_->TapObject(board().allStack[stack]->gameObject()).ok());
            host_->Frames(2);
        } else if (kind < 85) {
            // A hidden button (the double reward while it runs) takes no click; that is fine.
            static_cast<void>(
                host_->Click(kButtons[std::uniform_int_distribution<int>(0, 6)(random)]));
            host_->Frames(2);
        } else if (kind < 96) {
            host_->Seconds(std::uniform_real_distribution<double>(0.1, 2.0)(random));
        } else {
            host_->Relaunch();
            host_->Frames(10);
        }
    }
};

TEST_F(TutorialInputTest, AnyInputsDuringTheTutorialStillLetTheTaughtMovesFinishIt) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("inputs seed " + std::to_string(seed));
        // Starts over for each seed, as progress kept from the previous round would let the
        // tutorial finish without being tested. The seed drives both the game and the inputs, so
        // the number in the trace is enough to replay a failure with the same standard library.
        Start(seed, 10);
        std::mt19937 random(seed);
        const int inputs = std::uniform_int_distribution<int>(1, 25)(random);
        for (int i = 0; i < inputs && !tuto().tutoDone; ++i)
            RandomInput(random);
        // Twelve actions for four steps leave room for steps that have to be taken again after the
        // random inputs.
        FollowTheTaughtMoves(12);
        EXPECT_TRUE(tuto().tutoDone);
        EXPECT_EQ(Settings::GetInt("tutoDone"), 1);
    }
}

TEST_F(TutorialInputTest, TheTwoReportedSequencesFinish) {
    struct Case {
        const char* what;
        // Held as a function because it has to run after Start, on the new game, and not while the
        // table is built.
        std::function<void()> inputs;
    };
    const Case cases[] = {
        {"pick up, buy a tray, tap the arrowed stack",
         [this] {
             TapStack(0);
             // Coins to pay for the tray at stack 3, which is tapped between picking up and
             // dropping.
             UiManager::SetTotalCoins(500);
             TapStack(3);
             TapStack(2);
         }},
        {"coin gift, paid shuffle",
         [this] {
             ClickPath("Canvas/Play/CoinGiftBtn", 2);
             ClickPath("Canvas/Play/ShuffleAdBtn", 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(3, 10);
        c.inputs();
        FollowTheTaughtMoves(8);
        EXPECT_TRUE(tuto().tutoDone);
    }
}

TEST_F(TutorialTest, AStuckStoredProfileRecoversAtStart) {
    // The move step was reported without a merge (an earlier version let that happen) and the
    // game was closed: the merge step waits on a board without ten equal coins.
    TapStack(0);
    TapStack(0);
    // With these two keys a plain resume would stand at MERGE, step 2, which this board cannot
    // fulfil.
    Settings::SetInt("tutoDone0", 1);
    Settings::SetInt("tutoDone1", 1);
    host_->Frames(2);
    host_->Relaunch();
    host_->Seconds(0.5);
    EXPECT_EQ(tuto().tutoReach, 0) << "back at the first step";
    EXPECT_EQ(PanelText(), "Tap this stack to pick up the coins on its top");
    // The counts 8 and 7 show that the taught board was laid anew and not just the step set back.
    // From there four moves, one for each step, are enough.
    EXPECT_EQ(board().allStack[0]->stackedCoinsTotal(), 8);
    EXPECT_EQ(board().allStack[2]->stackedCoinsTotal(), 7);
    FollowTheTaughtMoves(4);
    EXPECT_TRUE(tuto().tutoDone);
}

TEST_F(TutorialTest, PastTheFirstLevelAStuckTutorialEndsAndKeepsTheBoard) {
    // A stored level past the first with two single coins: no merge is possible, yet this board
    // belongs to the player. The tutorial therefore gives way, and the totals of 1 show that the
    // coins were not replaced by the taught board.
    Settings::SetInt("Level", 2);
    Settings::SetString("Stack0Coin0", "Coin20");
    Settings::SetString("Stack1Coin0", "Coin21");
    host_->Frames(2);
    host_->Relaunch();
    host_->Seconds(0.5);
    EXPECT_TRUE(tuto().tutoDone);
    EXPECT_EQ(board().allStack[0]->stackedCoinsTotal(), 1);
    EXPECT_EQ(board().allStack[1]->stackedCoinsTotal(), 1);
    EXPECT_TRUE(tuto().CanDoThisTask("DEAL"));
}

TEST_F(TutorialTest, ATaughtBoardThatCannotBeLaidEndsTheTutorialInsteadOfRelayingForever) {
    engine::Log::Capture log;
    // Stack 2 is where the taught MOVE drops its coins, so while it is locked the taught board
    // cannot be laid.
    board().allStack[2]->stackStatus = StackStatus::Lock;
    host_->Frames(3);
    EXPECT_TRUE(tuto().tutoDone);
    // Counts the matching lines, each comparison adding 0 or 1. Three frames have run, so a count
    // of 1 means the board was not laid again in each of them.
    int warnings = 0;
    for (const auto& line : log.Lines())
        warnings += line.text.find("laid again") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(tuto().CanDoThisTask("DEAL"));
}

TEST(TutorialSteps, DuplicateNamesUseTheLaterStepAndEmptyStepsFinish) {
    engine::Log::SetEcho(false);
    engine::Engine engine;
    auto* tuto = engine.CreateObject("Tutorial")->AddComponent<TutorialMain>();
    // The names get the indexes 0, 1 and 2, and the second A takes over the entry of the first.
    for (const char* name : {"A", "B", "A"}) {
        TutoThings step;
        step.name = name;
        tuto->allTutorials.push_back(step);
    }
    // Called by hand because this test runs no frames; the name lookup checked below depends on
    // it.
    tuto->LoadData();
    EXPECT_FALSE(tuto->CanDoThisTask("A")) << "the later A is step 2";
    EXPECT_FALSE(tuto->CanDoThisTask("B"));
    tuto->tutoReach = 2;
    EXPECT_TRUE(tuto->CanDoThisTask("A"));

    tuto->allTutorials.clear();
    // Reset first, so that the true checked below can only come from the LoadData call on the
    // empty list.
    tuto->tutoDone = false;
    tuto->LoadData();
    EXPECT_TRUE(tuto->tutoDone);
    tuto->TutoTaskComplete("A", 0, false);  // nothing to index: no crash
}

}  // namespace
