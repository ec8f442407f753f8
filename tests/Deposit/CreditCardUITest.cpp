/*
 * Drives the card form and the deposit panel inside a built scene and reads back what a player
 * would see: which panel is shown, whether confirm can be pressed, which notices appear. The
 * fixture builds the scene and runs one frame before a test starts, and the tests then reach both
 * panels through their static Instance pointers. Input goes in by typing, button clicks or direct
 * calls. Field checks and animation are read after further frames, while opening and hiding
 * through a click can be read at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "App/Scene/SceneParts.h"
#include "Deposit/Panels/CreditCardUI.h"
#include "Deposit/Panels/DepositInfoUI.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/UI/EventSystem.h"

namespace {

using engine::GameObject;

// The two payment panels as the scene lays them out, on the manual clock.
class CreditCardUITest : public ::testing::Test {
  protected:
    CreditCardUITest() {
        engine::Log::SetEcho(false);
        scene::BuildDeposit(engine);
        engine.Frame();
        pack.id = 3;
        pack.amount = 4.99;
        pack.posision = 1200;
    }
    // The echo switch is static, so it outlives this fixture and has to be turned back on for
    // tests that follow in the same process.
    ~CreditCardUITest() override { engine::Log::SetEcho(true); }
    CreditCardUI& form() { return *CreditCardUI::Instance; }
    // A name that finds nothing reads as hidden, which is why the first test asserts both Instance
    // pointers before it trusts a false result.
    bool Shown(const std::string& name) {
        GameObject* panel = engine.Find("DepositCanvas/" + name);
        return panel && panel->activeSelf();
    }
    void Type(NoticeInputField& field, const std::string& text) {
        field.inputField->TypeText(text);
    }
    void FillValid() {
        Type(*form().if_cardnumber, "4242424242424242");
        Type(*form().if_carddate, "1230");
        Type(*form().if_cardcvc, "123");
        Type(*form().if_firstname, "Ann");
        Type(*form().if_lastname, "Lee");
        Type(*form().if_email, "ann@example.com");
    }
    void RunSeconds(double seconds) {
        // Converts seconds to frames at 60 a second. Adding 0.5 before the cut to int rounds to
        // the nearest frame, so 0.15 s gives 9 frames even if the product lands just under 9.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i)
            engine.Frame();
    }

    engine::Engine engine;
    Commodity pack;
};

TEST_F(CreditCardUITest, BothPanelsStartHiddenAndTheFormOpensFromTheCardChannel) {
    ASSERT_NE(CreditCardUI::Instance, nullptr);
    ASSERT_NE(DepositInfoUI::Instance, nullptr);
    EXPECT_FALSE(Shown("CreditCardUI"));
    EXPECT_FALSE(Shown("DepositInfoUI"));
    DepositInfoUI::Instance->Show(pack);
    engine.Frame();
    EXPECT_EQ(DepositInfoUI::Instance->text_amount->text, "$4.99");
    DepositInfoUI::Instance->OnCredit->onClick.Invoke();
    EXPECT_FALSE(Shown("DepositInfoUI"));
    EXPECT_TRUE(Shown("CreditCardUI"));
    EXPECT_EQ(CreditCardUI::commodity.id, 3);
    EXPECT_EQ(form().backShowUI, "DepositInfoUI");
}

TEST_F(CreditCardUITest, ConfirmIsUsableOnlyWhileAllSixFieldsPass) {
    form().Show(pack);
    engine.Frame();
    FillValid();
    engine.Frame();
    EXPECT_EQ(form().checkCount, 6);
    EXPECT_TRUE(form().btn_confirm->interactable);
    // Confirm is selected on purpose: the null selection expected further down then shows that
    // disabling the button also dropped it from the event system.
    engine::EventSystem::Current().SetSelectedGameObject(form().btn_confirm->gameObject());
    form().if_email->inputField->SetText("");
    engine.Frame();
    EXPECT_EQ(form().checkCount, 5);
    EXPECT_FALSE(form().btn_confirm->interactable);
    EXPECT_EQ(engine::EventSystem::Current().currentSelectedGameObject(), nullptr);
    // An empty field shows no notice; a filled wrong one shows its wrong mark.
    EXPECT_FALSE(form().if_email->noticePanel->activeSelf());
    Type(*form().if_email, "ann@");
    engine.Frame();
    EXPECT_TRUE(form().if_email->noticePanel->gob_w->activeSelf());
    EXPECT_EQ(form().if_email->noticePanel->text_desc->text, "Email format is not correct");
    EXPECT_TRUE(form().if_cardnumber->noticePanel->gob_r->activeSelf());
}

TEST_F(CreditCardUITest, HidingTheFormForgetsTheCardAndShowingItAgainFormatsAfresh) {
    form().Show(pack);
    engine.Frame();
    FillValid();
    form().ClosePanel();
    engine.Frame();
    EXPECT_TRUE(Shown("DepositInfoUI"));
    EXPECT_EQ(DepositInfoUI::Instance->commodity.id, 3);
    EXPECT_EQ(form().if_cardnumber->Value(), "");
    EXPECT_EQ(form().if_cardcvc->Value(), "");
    form().Show(pack);
    engine.Frame();
    // Five digits come out as "4242 4" only if grouping restarts from an empty field, with nothing
    // carried over from the sixteen digits typed before the form closed.
    Type(*form().if_cardnumber, "42424");
    EXPECT_EQ(form().if_cardnumber->Value(), "4242 4");
}

TEST_F(CreditCardUITest, CloseUIHidesTheFormWithoutReopeningTheDepositPanel) {
    form().Show(pack);
    engine.Frame();
    form().CloseUI();
    engine.Frame();
    EXPECT_FALSE(Shown("CreditCardUI"));
    EXPECT_FALSE(Shown("DepositInfoUI"));
    EXPECT_TRUE(form().backShowUI.empty());
}

TEST_F(CreditCardUITest, TheCvcBubbleGrowsStaysAndShrinksAway) {
    form().Show(pack);
    engine.Frame();
    auto* bubble = form().tf_floatCVC.get();
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->activeSelf());
    form()
        .if_cardcvc->gameObject()
        ->Find("Title/HelpBtn")
        ->GetComponent<engine::Button>()
        ->onClick.Invoke();
    EXPECT_TRUE(bubble->activeSelf());
    EXPECT_TRUE(form().gob_ClickCVC->activeSelf());
    // The checks follow one timeline: partly grown after 0.15 s, full size at 0.35 s, still up at
    // 2.35 s and gone by 2.65 s.
    RunSeconds(0.15);
    EXPECT_GT(bubble->transform().localScale().y, 0.2f);
    RunSeconds(0.2);
    EXPECT_FLOAT_EQ(bubble->transform().localScale().y, 1.0f);
    RunSeconds(2.0);
    EXPECT_TRUE(bubble->activeSelf());
    RunSeconds(0.3);
    EXPECT_FALSE(bubble->activeSelf());
    EXPECT_FALSE(form().gob_ClickCVC->activeSelf());
    // The catcher puts it away early.
    form().ShowFloatCVC();
    // Half a second is past the growth, so the click meets a resting bubble. It is gone 0.75 s
    // after opening, whereas the untouched one above was still up at 2.35 s.
    RunSeconds(0.5);
    form().gob_ClickCVC->GetComponent<engine::Button>()->onClick.Invoke();
    RunSeconds(0.25);
    EXPECT_FALSE(bubble->activeSelf());
}

}  // namespace
