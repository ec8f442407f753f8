/*
 * Builds form rows under a canvas and drives NoticeInputField as a player would, by typing,
 * erasing and pasting, then runs its checks and reads the notice they leave. Make puts a new row
 * in field, and the helpers work on whatever field holds, so it has to come first in each test.
 * Typing and pasting pass through the field's filters and formatting, while the check tables write
 * their text without notifying so that it arrives unchanged. Most tests are tables that build a
 * fresh row for each case, so no text or notice carries over.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Deposit/Input/NoticeInputField.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Time.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/InputField.h"
#include "Support/UiCanvas.h"

namespace {

using engine::GameObject;

// A form row as the card form lays it out: the input with its shown text, a title, a
// placeholder and a notice row with both marks and a message.
class NoticeInputFieldTest : public ::testing::Test {
  protected:
    NoticeInputFieldTest() { root = engine::testing_support::AddCanvas(engine)->gameObject(); }

    // Returns a reference to the object owned by field. The next call to Make destroys that
    // object, so a reference from an earlier call must not be used afterwards.
    NoticeInputField& Make(NIFType mode, const std::string& title = "Card number") {
        auto* row = engine.CreateObject("InputField_Row", &root->transform());
        // The row stays inactive while its parts are attached; constructing the NoticeInputField
        // switches it on, as the first test checks.
        row->SetActive(false);
        auto* input = row->AddComponent<engine::InputField>();
        input->textComponent = Child(row, "Text")->AddComponent<engine::Text>();
        input->placeholder = Child(row, "Placeholder")->AddComponent<engine::Text>();
        Child(row, "Title")->AddComponent<engine::Text>();
        auto* notice = Child(row, "Notice");
        Child(notice, "W");
        Child(notice, "R");
        Child(notice, "Text")->AddComponent<engine::Text>();
        field = std::make_unique<NoticeInputField>(row, title, mode);
        return *field;
    }
    GameObject* Child(GameObject* parent, const std::string& name) {
        return engine.CreateObject(name, &parent->transform());
    }
    engine::InputField& input() { return *field->inputField; }
    // Keys as typed: '<' is a backspace, everything else a character.
    std::vector<std::string> Keystrokes(const std::string& keys) {
        std::vector<std::string> shown;
        for (char key : keys) {
            if (key == '<')
                input().Backspace();
            else
                input().TypeCharacter(key);
            shown.push_back(input().text());
        }
        return shown;
    }
    // Needs at least one key, since back() on an empty list is undefined.
    std::string Typed(const std::string& keys) { return Keystrokes(keys).back(); }
    bool NoticeShown() { return field->noticePanel->activeSelf(); }
    std::string NoticeText() { return field->noticePanel->text_desc->text; }
    // An empty result means the notice is hidden. While it is shown, an inactive W is read as R
    // without looking at the R object itself.
    std::string Mark() {
        if (!NoticeShown())
            return "";
        return field->noticePanel->gob_w->activeSelf() ? "W" : "R";
    }
    static int ThisYear() {
        const std::time_t now = static_cast<std::time_t>(engine::Time::Wall());
        std::tm local{};
        localtime_r(&now, &local);
        // tm_year counts from 1900.
        return local.tm_year + 1900;
    }

    // Declared before field, so it is destroyed after it and the wrapper never outlives the engine
    // its row belongs to.
    engine::Engine engine;
    GameObject* root = nullptr;
    std::unique_ptr<NoticeInputField> field;
};

TEST_F(NoticeInputFieldTest, BuildingARowShowsItWritesItsTitleAndHidesItsNotice) {
    auto& row = Make(NIFType::CardNumber, "Card number");
    EXPECT_TRUE(row.activeSelf());
    EXPECT_EQ(row.gameObject()->Find("Title")->GetComponent<engine::Text>()->text, "Card number");
    ASSERT_NE(row.noticePanel, nullptr);
    EXPECT_FALSE(NoticeShown());
    EXPECT_TRUE(row.InputClearNotice);
    // The one listener is the field's own, attached during construction.
    EXPECT_EQ(row.inputField->onValueChanged.ListenerCount(), 1u);
    row.SetPlaceholderText("1234 5678");
    EXPECT_EQ(row.gameObject()->Find("Placeholder")->GetComponent<engine::Text>()->text,
              "1234 5678");
}

TEST_F(NoticeInputFieldTest, EachModeTypesOnlyItsCharacters) {
    struct Case {
        NIFType mode;
        std::string typed, kept;
    };
    // Some modes change characters as well as dropping them: Email lowers the case and InviteCode
    // raises it. Others depend on what is already there: Cash keeps the first "$" and the first
    // dot, so "$1$2.5.0x" becomes "$12.50", and ZipCodeUS stops after five digits.
    const std::vector<Case> cases = {
        {NIFType::Email, "Ab.C-1_@x!#Z", "ab.c-1_@xz"}, {NIFType::CVC, "1a2 3/", "123"},
        {NIFType::EnName, "Jo hn3-Ann", "JohnAnn"},     {NIFType::Numbers, "12.5+x9", "1259"},
        {NIFType::InviteCode, "ab-9Z ", "AB9Z"},        {NIFType::PhoneNumber, "+1 (555)", "+1555"},
        {NIFType::ZipCode, "ab 12-C", "ab12C"},         {NIFType::CountryCode, "us1A", "usA"},
        {NIFType::State, "New York1", "New York"},      {NIFType::City, "St. Paul", "St Paul"},
        {NIFType::Cash, "$1$2.5.0x", "$12.50"},         {NIFType::CashNoMark, "$1.2.3", "1.23"},
        {NIFType::Null, "any #thing", "any #thing"},    {NIFType::Password, "pa ss!", "pa ss!"},
        {NIFType::ZipCodeUS, "1a234567", "12345"},
    };
    for (const Case& c : cases) {
        Make(c.mode);
        EXPECT_EQ(Typed(c.typed), c.kept) << int(c.mode);
    }
}

TEST_F(NoticeInputFieldTest, CardNumbersGroupByFourAsTypedAndErasingNeverReformats) {
    Make(NIFType::CardNumber);
    const std::vector<std::string> shown = Keystrokes("42424242<<<1");
    // The space comes with the fourth digit, not before the fifth. The first backspace after "4242
    // 4242 " removes only that space, and it is not put back; two more leave "4242 42", and typing
    // 1 gives "4242 421".
    const std::vector<std::string> expected = {"4",         "42",       "424",      "4242 ",
                                               "4242 4",    "4242 42",  "4242 424", "4242 4242 ",
                                               "4242 4242", "4242 424", "4242 42",  "4242 421"};
    EXPECT_EQ(shown, expected);
    // Typing goes on in the same row, so the eight new digits join the seven already there and the
    // groups are filled across the join.
    EXPECT_EQ(Typed("24242424"), "4242 4212 4242 424");
    EXPECT_EQ(field->ToCardNumber(), "424242124242424");
}

TEST_F(NoticeInputFieldTest, PastedDigitsAreGroupedWithTheCaretAfterThem) {
    Make(NIFType::CardNumber);
    input().SetText("12345");
    EXPECT_EQ(input().text(), "1234 5");
    EXPECT_EQ(input().caretPosition(), 6);
    // The length is that of the formatted text: five digits and one space make 6.
    EXPECT_EQ(field->lastLength, 6);
    Make(NIFType::CardNumber);
    EXPECT_EQ(Typed("4242424242424242"), "4242 4242 4242 4242 ");
}

// A paste goes through the field's filters as one change, so what the player copied from
// elsewhere lands formatted and cleaned.
TEST_F(NoticeInputFieldTest, PasteFiltersThenFormatsOnce) {
    struct Case {
        NIFType mode;
        std::string pasted, kept;
    };
    const Case cases[] = {
        {NIFType::CardNumber, "4000 0000 0000 3063", "4000 0000 0000 3063 "},
        {NIFType::CardNumber, "4000-0000-0000-3063", "4000 0000 0000 3063 "},
        {NIFType::CreditDate, "12/30", "12/30"},
        {NIFType::Email, "Ann.Lee@Example.COM ", "ann.lee@example.com"},
        {NIFType::CVC, " 12a3 ", "123"},
    };
    for (const Case& c : cases) {
        Make(c.mode);
        int changes = 0;
        // Added after the field's own listener. If the field announced its reformatted text as a
        // further change, the count would be 2.
        input().onValueChanged.AddListener([&](const std::string&) { ++changes; });
        input().Paste(c.pasted);
        EXPECT_EQ(input().text(), c.kept) << c.pasted;
        EXPECT_EQ(changes, 1) << c.pasted;
    }
}

TEST_F(NoticeInputFieldTest, ExpiryDatesFormatKeystrokeByKeystroke) {
    struct Case {
        std::string keys, shown;
    };
    // A first digit that can only be a whole month is padded, so "5" becomes "05/", while "1"
    // waits for more. In "12<<3" the erasing leaves "1", and the 3 is refused because there is no
    // month 13. In "1229<<<4" it leaves "12", and the 4 brings the slash back as "12/4".
    const std::vector<Case> cases = {
        {"13", "1"},
        {"12", "12/"},
        {"5", "05/"},
        {"0", "0"},
        {"/", ""},
        {"0/", "0"},
        {"1/", "01/"},
        {"1228", "12/28"},
        {"12<", "12"},
        {"12<3", "12/3"},
        {"12<<3", "1"},
        {"052030", "05/2030"},
        {"12<<<", ""},
        {"0134", "01/34"},
        {"1229<<<4", "12/4"},
        // A "/" typed where the field already put one is the same "/".
        {"12/30", "12/30"},
        {"05/", "05/"},
        {"5/30", "05/30"},
    };
    for (const Case& c : cases) {
        Make(NIFType::CreditDate);
        EXPECT_EQ(Typed(c.keys), c.shown) << c.keys;
        // The caret has to end up behind any zero or slash the field put in, not just behind the
        // typed key.
        EXPECT_EQ(input().caretPosition(), int(input().text().size())) << c.keys;
    }
}

TEST_F(NoticeInputFieldTest, ChecksShowTheirMessageOrTheRightMark) {
    // Taken from the clock so that these rows stay in the future whenever the test runs.
    const std::string nextYear = std::to_string(ThisYear() + 1);
    struct Case {
        NIFType mode;
        std::string text;
        // The checks in this table share one signature, so a member pointer lets each row name its
        // own.
        bool (NoticeInputField::*check)(bool);
        bool passes;
        std::string message;
    };
    using F = NoticeInputField;
    const char* number = "Please enter the correct credit card number";
    const char* year = "Please enter the correct year";
    // The 13-digit number has a valid Luhn sum of 40 and is still refused, while the 15-digit one
    // passes, so the checksum alone does not decide. For dates, a year that is past or beyond 2099
    // gets the year message, a three-digit year its own message, and a missing slash the general
    // one.
    const std::vector<Case> cases = {
        {NIFType::CardNumber, "4242 4242 4242 4242 ", &F::CheckCardNumber, true, ""},
        {NIFType::CardNumber, "4242 4242 4242 4241 ", &F::CheckCardNumber, false, number},
        {NIFType::CardNumber, "4222 2222 2222 2", &F::CheckCardNumber, false, number},
        {NIFType::CardNumber, "3782 8224 6310 005", &F::CheckCardNumber, true, ""},
        {NIFType::CreditDate, "12/" + nextYear.substr(2), &F::CheckDateLen7, true, ""},
        {NIFType::CreditDate, "12/" + nextYear, &F::CheckDateLen7, true, ""},
        {NIFType::CreditDate, "12/24", &F::CheckDateLen7, false, year},
        {NIFType::CreditDate, "12/2099", &F::CheckDateLen7, true, ""},
        {NIFType::CreditDate, "12/2100", &F::CheckDateLen7, false, year},
        {NIFType::CreditDate, "12/245", &F::CheckDateLen7, false, "Please enter 2 or 4 digit year"},
        {NIFType::CreditDate, "122", &F::CheckDateLen7, false,
         "Please enter the correct credit card date"},
        {NIFType::CreditDate, "1228", &F::CheckDateLen7, false,
         "Please enter the correct credit card date"},
        {NIFType::CreditDate, "12/2", &F::CheckDateLen5, false,
         "Please enter the correct credit card date"},
        {NIFType::CreditDate, "12/28", &F::CheckDateLen5, true, ""},
        {NIFType::CVC, "12", &F::CheckCVC, false, "Please enter the correct credit card CVC"},
        {NIFType::CVC, "1234", &F::CheckCVC, true, ""},
        {NIFType::EnName, "", &F::CheckFirstName, false, "Please enter the correct First Name"},
        {NIFType::EnName, "", &F::CheckLastName, false, "Please enter the correct Last Name"},
        {NIFType::EnName, "Ann", &F::CheckLastName, true, ""},
        {NIFType::Email, "ann@mail.co", &F::CheckEmail, true, ""},
        {NIFType::Email, "ann@mail", &F::CheckEmail, false, "Email format is not correct"},
        {NIFType::Password, "12345", &F::CheckPassword, false, "Password format is not correct"},
    };
    for (const Case& c : cases) {
        // showR only affects a pass, which shows the R mark when it is true and nothing when it is
        // false. A failure shows W either way.
        for (bool showR : {true, false}) {
            Make(c.mode);
            // Typed or pasted, "1228" would be formatted to "12/28" and the check would never see
            // the missing slash.
            input().SetTextWithoutNotify(c.text);
            // std::unique_ptr has no ->* operator, so the raw pointer is needed to call through
            // the member pointer.
            EXPECT_EQ((field.get()->*c.check)(showR), c.passes) << c.text;
            const std::string mark = c.passes ? (showR ? "R" : "") : "W";
            EXPECT_EQ(Mark(), mark) << c.text << " showR " << showR;
            if (NoticeShown()) {
                EXPECT_EQ(NoticeText(), c.message) << c.text;
            }
        }
    }
}

TEST_F(NoticeInputFieldTest, CashAndFormChecksUseTheirOwnRules) {
    struct Case {
        std::string text;
        // These checks take different arguments or none; lambdas without captures convert to one
        // plain function pointer type and so fit in one table.
        bool (*check)(NoticeInputField&);
        bool passes;
        std::string message;
    };
    const char* amount = "Please enter the correct amount!";
    // CheckCash insists on the "$", so "5" fails where "$5" passes. The argument of
    // CheckCashNoMark is a minimum: with 10, "10.5" passes and "9.99" does not. With a minimum of
    // 0, ".5" and "1.2.3" still fail on their form.
    const std::vector<Case> cases = {
        {"5", [](NoticeInputField& f) { return f.CheckCash(100); }, false, amount},
        {"$5", [](NoticeInputField& f) { return f.CheckCash(100); }, true, ""},
        {"10.5", [](NoticeInputField& f) { return f.CheckCashNoMark(10); }, true, ""},
        {"9.99", [](NoticeInputField& f) { return f.CheckCashNoMark(10); }, false, amount},
        {".5", [](NoticeInputField& f) { return f.CheckCashNoMark(0); }, false, amount},
        {"1.2.3", [](NoticeInputField& f) { return f.CheckCashNoMark(0); }, false, amount},
        {"ABC123", [](NoticeInputField& f) { return f.CheckInviteCode(); }, true, ""},
        {"ABC12", [](NoticeInputField& f) { return f.CheckInviteCode(); }, false,
         "Code format is not correct"},
        {"", [](NoticeInputField& f) { return f.CheckCity(); }, false,
         "Please enter the correct town/city!"},
        {"", [](NoticeInputField& f) { return f.CheckProvince(); }, false,
         "Please enter the correct province/state!"},
        {"", [](NoticeInputField& f) { return f.CheckDefault(); }, false,
         "Please enter correct format!"},
        {"x", [](NoticeInputField& f) { return f.CheckDefault(); }, true, ""},
    };
    for (const Case& c : cases) {
        // Each check is called directly, so the row does not need the mode that belongs to it.
        Make(NIFType::Null);
        input().SetTextWithoutNotify(c.text);
        EXPECT_EQ(c.check(*field), c.passes) << c.text;
        EXPECT_EQ(Mark(), c.passes ? "" : "W") << c.text;
        if (!c.passes) {
            EXPECT_EQ(NoticeText(), c.message) << c.text;
        }
    }
}

TEST_F(NoticeInputFieldTest, LuhnDoublesEverySecondDigitFromTheEnd) {
    struct Case {
        std::string digits;
        bool passes;
    };
    // In "18" the 1 is doubled to 2, and 2 + 8 = 10 passes. In "81" the 8 doubles to 16, which
    // counts as 7, and 7 + 1 = 8 fails. "0" passes with a sum of 0, so length is left to the
    // caller, and a character that is not a digit fails the whole text.
    const std::vector<Case> cases = {
        {"4242424242424242", true},
        {"4000000000000002", true},
        {"4000002760003184", true},
        {"79927398713", true},
        {"79927398710", false},
        {"0", true},
        {"18", true},
        {"81", false},
        {"42x2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoticeInputField::LuhnCheck(c.digits), c.passes) << c.digits;
}

TEST_F(NoticeInputFieldTest, TypingHidesTheNoticeOnlyWhileInputClearNoticeIsOn) {
    auto& row = Make(NIFType::CVC);
    EXPECT_FALSE(row.CheckCVC(true));
    EXPECT_TRUE(NoticeShown());
    input().TypeCharacter('1');
    EXPECT_FALSE(NoticeShown());
    row.InputClearNotice = false;
    // The single digit typed above is still too short for a CVC, so the check fails again and
    // brings the notice back for the second half.
    EXPECT_FALSE(row.CheckCVC(true));
    input().TypeCharacter('2');
    EXPECT_TRUE(NoticeShown());
}

TEST_F(NoticeInputFieldTest, AccessorsGuardTheirValues) {
    auto& row = Make(NIFType::EnName);
    row.SetLimitLength(-3);
    // A negative limit is stored as 0, and the "Ann" set below still reads back whole.
    EXPECT_EQ(row.LimitLength(), 0);
    row.SetValue("");
    EXPECT_EQ(row.Value(), "");
    row.SetValue("Ann");
    EXPECT_EQ(row.Value(), "Ann");
    EXPECT_TRUE(row.CheckModeValue());
    // A pass through CheckModeValue leaves the notice hidden; it does not show the R mark.
    EXPECT_FALSE(NoticeShown());
    row.SetReadOnly(true);
    input().TypeCharacter('e');
    EXPECT_EQ(row.Value(), "Ann");
    // Make replaces the object row refers to, so only field may be used from here on.
    // CheckModeValue gives false for this CVC row even though it holds three digits, so a true
    // result cannot be expected for every mode.
    Make(NIFType::CVC).SetValue("123");
    EXPECT_FALSE(field->CheckModeValue());
}

TEST_F(NoticeInputFieldTest, ARowWhoseElementIsGoneDoesNothing) {
    auto& row = Make(NIFType::CardNumber);
    engine.Destroy(row.gameObject());
    // The frame completes the destruction. The wrapper is owned by field and lives on, with
    // gameObject() now null.
    engine.Frame();
    EXPECT_EQ(row.gameObject(), nullptr);
    EXPECT_EQ(row.Value(), "");
    EXPECT_FALSE(row.CheckCardNumber(true));
    // Nothing is left to compare; the test passes if this call returns without touching the
    // destroyed row.
    row.SetValue("4242");
}

}  // namespace
