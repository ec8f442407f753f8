// The shop and the card form as a desktop player meets them: what lies on top, what the keys
// do, and what stays readable in the default 540 x 960 window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sstream>

#include <nlohmann/json.hpp>

#include "App/Headless/ScriptRunner.h"
#include "App/Headless/ShopCommands.h"
#include "Deposit/Panels/CreditCardUI.h"
#include "Engine/Platform/Platform.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/InputField.h"
#include "Support/GameFixture.h"
#include "Util/HelperFuncs.h"

namespace {

using engine::Settings;
using Key = engine::EventSystem::Key;

// The first three paths have no trailing slash, so a child is added as "/Name"; kRows ends in one,
// so a field's name follows it directly.
constexpr const char* kShop = "Canvas/Shop";
constexpr const char* kDeposit = "DepositCanvas/DepositInfoUI";
constexpr const char* kCard = "DepositCanvas/CreditCardUI";
constexpr const char* kRows = "DepositCanvas/CreditCardUI/No_Main/ScrollView/Content/";

// Drives the real screens by clicks and keys, then asks three things of the result: which object
// is shown, which rectangle it covers, and which object a ray at a point meets first.
class DesktopFormTest : public GameFixture {
  protected:
    void SetUp() override { Start(11, 10); }

    engine::EventSystem& events() { return engine().GetService<engine::EventSystem>(); }
    // Goes through the canvas that owns the object, so rectangles from different canvases come out
    // in screen coordinates and can be compared with each other.
    engine::Rect RectOf(const std::string& path) {
        engine::GameObject* object = engine().Find(path);
        EXPECT_NE(object, nullptr) << path;
        return engine::Canvas::Of(object->transform())->ScreenRect(object->transform());
    }
    // The object the player's tap at the centre of path would reach first.
    engine::GameObject* TopmostAt(const std::string& path) {
        // The first hit counts as the topmost. No hit gives null, which the caller has to rule out
        // before using the result.
        const auto hits = events().RaycastAll(RectOf(path).Center());
        return hits.empty() ? nullptr : hits.front();
    }
    // Reaches the form as a player would: coin bar, first pack, card channel. That leaves the shop
    // and the deposit panel to go back to, which the Escape test relies on. A failed assertion in
    // here returns from this helper only, not from the calling test.
    void OpenCardForm() {
        ClickPath("PersistentCanvas/CoinBar", 1);
        ClickPath(std::string(kShop) + "/Pack0", 1);
        ClickPath(std::string(kDeposit) + "/No_Main/Info/Channels/credit_card", 2);
        ASSERT_TRUE(Shown(kCard));
    }
    // The hint can be put away by disabling its canvas or by hiding its panel, so both must be on
    // for it to count as drawn.
    bool TutorialDrawn() {
        auto* canvas = engine().Find("TutorialCanvas")->GetComponent<engine::Canvas>();
        return canvas->enabled() && Shown("TutorialCanvas/TutoPanel");
    }
};

TEST_F(DesktopFormTest, TheShopAndItsPanelsLieOverTheTutorialAndPutItsHintAway) {
    ASSERT_TRUE(TutorialDrawn()) << "a new player's first step";
    ClickPath("PersistentCanvas/CoinBar", 1);
    EXPECT_FALSE(TutorialDrawn());
    // The arrow's rectangle is still measured while its canvas is not drawn; what matters is that
    // a tap on that spot now lands on something within the shop.
    engine::GameObject* top = TopmostAt("TutorialCanvas/SelectPointer");
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->transform().IsChildOf(&engine().Find(kShop)->transform()))
        << "the shop takes what the arrow's spot would have";
    ClickPath(std::string(kShop) + "/Pack6", 1);
    ASSERT_TRUE(Shown(kDeposit));
    EXPECT_FALSE(TutorialDrawn()) << "nor does it show behind the deposit panel";
    // Panels are closed in the reverse of the order they were opened, and the hint is expected
    // back only once both are gone.
    ClickPath(std::string(kDeposit) + "/No_Main/OnClose", 1);
    ClickPath(std::string(kShop) + "/CloseButton", 2);
    EXPECT_TRUE(TutorialDrawn()) << "back on the board, the lesson goes on where it was";
    EXPECT_TRUE(Shown("TutorialCanvas/SelectPointer"));
}

TEST_F(DesktopFormTest, EscapeClosesTheTopmostPanelFirst) {
    OpenCardForm();
    // Each pair is the panel one Escape must close and what must show afterwards; the second of
    // one pair is the first of the next, down to the board.
    const std::vector<std::pair<const char*, const char*>> steps = {
        // The form's way out leads back to the deposit panel, whose way out leads to the shop.
        {kCard, kDeposit},
        {kDeposit, kShop},
        {kShop, "Canvas/Play"},
    };
    for (const auto& [closes, shows] : steps) {
        EXPECT_TRUE(events().PressKey(Key::Escape)) << closes;
        Frames(2);
        EXPECT_FALSE(Shown(closes)) << closes;
        EXPECT_TRUE(Shown(shows)) << shows;
    }
    // With every panel closed, Escape now meets the settings. The pause flag is checked because
    // hiding the panel alone would leave the game stopped.
    ClickPath("Canvas/Play/SettingsBtn", 1);
    ASSERT_TRUE(UiManager::Instance->gamePause);
    EXPECT_TRUE(events().PressKey(Key::Escape));
    Frames(1);
    EXPECT_FALSE(UiManager::Instance->gamePause) << "the settings' PLAY, not only a hidden panel";
}

TEST_F(DesktopFormTest, TabWalksTheCardFieldsInReadingOrderAndEnterWaitsForValidFields) {
    OpenCardForm();
    // Six fields but seven presses: the last entry repeats the first to prove that Tab wraps from
    // the e-mail back to the card number.
    const char* order[] = {"InputField_Number", "InputField_Date", "InputField_CVC",
                           "InputField_First",  "InputField_Last", "InputField_Email",
                           "InputField_Number"};
    for (const char* row : order) {
        EXPECT_TRUE(events().PressKey(Key::Tab));
        EXPECT_EQ(events().currentSelectedGameObject(), engine().Find(std::string(kRows) + row))
            << row;
    }
    // The selection is on the first field here, so one step back must wrap to the last.
    EXPECT_TRUE(events().PressKey(Key::ShiftTab));
    EXPECT_EQ(events().currentSelectedGameObject(),
              engine().Find(std::string(kRows) + "InputField_Email"));
    // The focus marks are looked at after a frame has run, so they can catch up with the
    // selection.
    Frames(1);
    EXPECT_TRUE(Shown(std::string(kRows) + "InputField_Email/Focus"));
    EXPECT_FALSE(Shown(std::string(kRows) + "InputField_Number/Focus"));
    EXPECT_FALSE(events().PressKey(Key::Enter)) << "PAY stays unusable while the fields are empty";
    EXPECT_TRUE(Shown(kCard));
}

TEST_F(DesktopFormTest, EveryRowAndItsMessageStayVisibleAboveAPayButtonThatShowsTheAmount) {
    // The rectangles below are judged against a literal 540 by 960 screen, so another window size
    // has to stop the test here.
    ASSERT_EQ(engine().input().screenWidth, 540);
    ASSERT_EQ(engine().input().screenHeight, 960);
    OpenCardForm();
    auto* card = CreditCardUI::Instance;
    // A text in every field, so every row shows its mark and message (the long one where the
    // check fails).
    card->if_cardnumber->inputField->TypeText("4000");
    card->if_carddate->inputField->TypeText("1");
    card->if_cardcvc->inputField->TypeText("1");
    card->if_firstname->inputField->TypeText("Ann");
    card->if_lastname->inputField->TypeText("Lee");
    card->if_email->inputField->TypeText("a@");
    // A frame passes between typing and measuring, so the messages are up and laid out when their
    // rectangles are read.
    Frames(1);
    const engine::Rect view = RectOf(std::string(kCard) + "/No_Main/ScrollView");
    const engine::Rect pay = RectOf(std::string(kCard) + "/No_Main/OnConfirm");
    const engine::Rect screen{0, 0, 540, 960};
    // Touching edges count as inside: in a 540-wide outer rectangle starting at 0, one at x 500
    // and 40 wide fits, and one 41 wide does not.
    auto inside = [](const engine::Rect& outer, const engine::Rect& r) {
        return r.x >= outer.x && r.y >= outer.y && r.x + r.width <= outer.x + outer.width &&
               r.y + r.height <= outer.y + outer.height;
    };
    // Compares vertical extents only, and touching is allowed: with a at y 100 and 40 high, b
    // passes from y 140 but not at 139.
    auto apart = [](const engine::Rect& a, const engine::Rect& b) {
        return a.y >= b.y + b.height || b.y >= a.y + a.height;
    };
    for (const char* row : {"InputField_Number", "InputField_Date", "InputField_CVC",
                            "InputField_First", "InputField_Last", "InputField_Email"}) {
        const std::string path = std::string(kRows) + row;
        ASSERT_TRUE(Shown(path + "/Notice")) << row << " shows its message";
        // The empty part is the input field itself, measured between its title and its message.
        for (const char* part : {"/Title", "", "/Notice"}) {
            const engine::Rect r = RectOf(path + part);
            EXPECT_TRUE(inside(view, r)) << row << part << " lies inside the view";
            EXPECT_TRUE(apart(r, pay)) << row << part << " is not under PAY";
        }
    }
    EXPECT_TRUE(inside(screen, pay));
    auto* label = engine().Find(std::string(kCard) + "/No_Main/OnConfirm/Label");
    // The expected 5.0 is the price of the pack OpenCardForm picks, so choosing another pack there
    // changes this label too.
    EXPECT_EQ(label->GetComponent<engine::Text>()->text,
              "PAY $" + HelperFuncs::AutoDoubleCash(5.0));
}

// Contact us writes an e-mail: the window gives it to the desktop's mail program, a headless
// run records it for the script to read.
TEST_F(DesktopFormTest, ContactUsOpensAMailAddressThatAScriptCanRead) {
    std::ostringstream out, errors;
    ScriptRunner runner(host(), out);
    AddShopCommands(runner);
    // Two dumps in a row with nothing pressed between them: the first must hold the one address,
    // the second an empty list, since reading the list also clears it.
    std::istringstream script(
        "press shop\npress pack 1\npress deposit-contact\ndump opened\n"
        "dump opened\n");
    ASSERT_EQ(runner.Run(script, errors), 0) << errors.str();
    std::istringstream lines(out.str());
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    const auto opened = nlohmann::json::parse(first)["opened"];
    ASSERT_EQ(opened.size(), 1u) << first;
    EXPECT_TRUE(opened[0].get<std::string>().starts_with("mailto:")) << first;
    EXPECT_TRUE(engine::Platform::MayOpen(opened[0].get<std::string>()));
    EXPECT_EQ(nlohmann::json::parse(second)["opened"].size(), 0u) << "each address is told once";
}

}  // namespace
