/*
 * Checks how a text field filters typing, moves its caret, notifies listeners, displays its value
 * and gains or loses focus. Text arrives by three paths: set from code, typed on the field
 * directly, or typed on the event system, which hands it to the focused field. The fixture's
 * listeners append to two vectors, so tests compare the history of reports and not just the last
 * value. Focus tests press at screen pixels, where a canvas unit is half a pixel and the canvas
 * centre is (270, 480).
 */
#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/InputField.h"
#include "Support/UiCanvas.h"

namespace engine {
namespace {

using namespace testing_support;

// A field on a canvas with its shown text and placeholder, counting what it reports.
class UiInputFieldTest : public ::testing::Test {
  protected:
    UiInputFieldTest() {
        root = AddCanvas(engine)->gameObject();
        field = MakeField("Name", {0, 0});
        // Listeners go on this first field alone; a second one made with MakeField adds nothing to
        // either vector.
        field->onValueChanged.AddListener([this](const std::string& v) { changes.push_back(v); });
        field->onEndEdit.AddListener([this](const std::string& v) { ends.push_back(v); });
    }
    // Builds a complete field at an offset from the canvas centre, in canvas units. Its 600 x 120
    // size covers 300 x 60 pixels, so the field at {0, 0} takes presses at x 120..420 and y
    // 450..510.
    InputField* MakeField(const std::string& name, Vector2 at) {
        auto* object = engine.CreateObject(name, &root->transform());
        object->transform().SetLocalPosition({at.x, at.y, 0});
        object->transform().SetSize({600, 120});
        // Presses are found through graphics, so the field's object needs one of its own.
        object->AddComponent<Image>();
        auto* f = object->AddComponent<InputField>();
        auto* shown = engine.CreateObject("Text", &object->transform());
        f->textComponent = shown->AddComponent<Text>();
        auto* hint = engine.CreateObject("Placeholder", &object->transform());
        f->placeholder = hint->AddComponent<Text>();
        f->placeholder->text = "Enter name...";
        return f;
    }
    void Tap(Vector2 at) { TapAt(engine, at); }
    EventSystem& events() { return engine.GetService<EventSystem>(); }

    Engine engine;
    // These point at objects created through the engine; the fixture deletes none of them itself.
    GameObject* root = nullptr;
    InputField* field = nullptr;
    std::vector<std::string> changes;
    std::vector<std::string> ends;
};

TEST_F(UiInputFieldTest, EachContentTypeKeepsOnlyItsCharacters) {
    struct Case {
        ContentType type;
        std::string typed;
        std::string kept;
    };
    // Refused characters are skipped and typing goes on after them: in "-12-3a.4+" the leading '-'
    // stays, while the second '-', the 'a', the '.' and the '+' drop out, leaving "-1234".
    const std::vector<Case> cases = {
        {ContentType::Standard, "Hi there!\t\n~", "Hi there!~"},
        {ContentType::Password, "p4 ss\x7f", "p4 ss"},
        {ContentType::IntegerNumber, "-12-3a.4+", "-1234"},
        {ContentType::IntegerNumber, "7-", "7"},
        {ContentType::DecimalNumber, "-3.1.4-", "-3.14"},
        {ContentType::DecimalNumber, ".5", ".5"},
        {ContentType::Alphanumeric, "ab_1 C!z9", "ab1Cz9"},
        {ContentType::Pin, "12a-34 ", "1234"},
        {ContentType::EmailAddress, "a.b+c@d e(f)g\"h", "a.b+c@defgh"},
        {ContentType::EmailAddress, "!#$%&'*+-/=?^_`{|}~", "!#$%&'*+-/=?^_`{|}~"},
        {ContentType::Name, "Jo O'Neil-3!", "Jo O'Neil"},
        // Bytes above ASCII would leave half a character behind on backspace.
        {ContentType::Standard, "caf\xc3\xa9", "caf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cases share one field, so it is emptied before the type changes; a leftover '-' or '.'
        // would alter what the next number accepts.
        field->SetTextWithoutNotify("");
        field->contentType = c.type;
        field->TypeText(c.typed);
        EXPECT_EQ(field->text(), c.kept);
        // Refused characters must not advance the caret: it ends at the kept length, 5 for
        // "-1234", not at the 9 characters typed.
        EXPECT_EQ(field->caretPosition(), static_cast<int>(c.kept.size()));
    }
}

TEST_F(UiInputFieldTest, NothingGoesBeforeTheSignOfANumber) {
    field->contentType = ContentType::IntegerNumber;
    field->SetText("-5");
    field->SetCaretPosition(0);
    // Both characters are refused here: a digit may not precede the sign, and a second sign is not
    // allowed either.
    field->TypeText("7-");
    EXPECT_EQ(field->text(), "-5");
    field->SetText("5");
    field->SetCaretPosition(0);
    // Without a sign in the text, '-' is accepted at position 0 even though digits follow it.
    field->TypeCharacter('-');
    EXPECT_EQ(field->text(), "-5");
    EXPECT_EQ(field->caretPosition(), 1);
}

TEST_F(UiInputFieldTest, FiltersApplyInOrderTypeThenValidatorThenLimit) {
    std::vector<std::string> seen;
    field->contentType = ContentType::Alphanumeric;
    field->characterLimit = 3;
    field->onValidateInput = [&](const std::string& text, int position, char c) -> char {
        // Records the text and caret as they stand before the insertion, so the first entry has an
        // empty text and position 0.
        seen.push_back(text + "|" + std::to_string(position) + "|" + c);
        if (c == 'x')
            return 0;
        // The returned character is the one inserted, so a validator can replace as well as
        // refuse. The cast to unsigned char is needed because toupper is undefined for negative
        // values other than EOF.
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    field->TypeText("a-bxcd");
    EXPECT_EQ(field->text(), "ABC");
    // '-' never reached the validator; 'x' was refused by it; 'd' passed it and hit the limit.
    EXPECT_EQ(seen, (std::vector<std::string>{"|0|a", "A|1|b", "AB|2|x", "AB|2|c", "ABC|3|d"}));
    EXPECT_EQ(changes, (std::vector<std::string>{"A", "AB", "ABC"}));
}

TEST_F(UiInputFieldTest, ThrowingValidatorRefusesTheCharacterWithAWarning) {
    // Echo is a static setting that outlives the test, hence the reset at the end. The checks
    // between are EXPECTs, which let the test run on to that reset even when they fail.
    Log::SetEcho(false);
    Log::Capture log;
    field->onValidateInput = [](const std::string&, int, char c) -> char {
        if (c == '!')
            throw std::runtime_error("bad filter");
        return c;
    };
    field->TypeText("a!b");
    // The exception costs one character: 'b', typed after the throw, still arrives.
    EXPECT_EQ(field->text(), "ab");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "bad filter"));
    Log::SetEcho(true);
}

TEST_F(UiInputFieldTest, CaretMovesWithTypingAndBackspace) {
    field->SetText("abc");
    EXPECT_EQ(field->caretPosition(), 3);
    field->SetCaretPosition(1);
    field->TypeCharacter('X');
    EXPECT_EQ(field->text(), "aXbc");
    EXPECT_EQ(field->caretPosition(), 2);
    // The first backspace removes the X before the caret (2 to 1), the second removes the 'a' (1
    // to 0), and the "bc" after the caret is untouched.
    field->Backspace();
    field->Backspace();
    EXPECT_EQ(field->text(), "bc");
    EXPECT_EQ(field->caretPosition(), 0);
    field->Backspace();
    EXPECT_EQ(field->text(), "bc") << "nothing before the caret";
    // Positions out of range are clamped to 0..length, here 99 to 2 and -4 to 0.
    field->SetCaretPosition(99);
    EXPECT_EQ(field->caretPosition(), 2);
    field->SetCaretPosition(-4);
    EXPECT_EQ(field->caretPosition(), 0);
    // Four entries: the backspace at position 0 changed nothing and reported nothing, and neither
    // did the caret moves.
    EXPECT_EQ(changes, (std::vector<std::string>{"abc", "aXbc", "abc", "bc"}));
}

TEST_F(UiInputFieldTest, ReadOnlyOrNonInteractableFieldTakesNoTyping) {
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read only" : "not interactable");
        field->SetTextWithoutNotify("12");
        field->readOnly = readOnly;
        // One obstacle at a time: the read-only pass stays interactable, so each flag must block
        // typing by itself.
        field->interactable = readOnly;  // the other case: editable but not interactable
        field->TypeText("34");
        field->Backspace();
        EXPECT_EQ(field->text(), "12");
        EXPECT_TRUE(changes.empty());
        field->SetText("code");
        EXPECT_EQ(field->text(), "code") << "scene code may still set the text";
        // SetText just reported "code"; without the clear the second pass would fail its check for
        // no changes.
        changes.clear();
    }
}

TEST_F(UiInputFieldTest, ValueChangedOnlyForRealChanges) {
    field->characterLimit = 4;
    // Cut to "hell" before it is compared and reported, so the next call with "hell" is no change.
    field->SetText("hello");
    field->SetText("hell");
    field->SetTextWithoutNotify("quiet");
    field->TypeCharacter('!');
    field->SetText("");
    field->SetText("");
    EXPECT_EQ(changes, (std::vector<std::string>{"hell", ""}))
        << "cut to the limit; same value twice notifies once; quiet set and a full field: none";
    EXPECT_EQ(field->caretPosition(), 0);
}

TEST_F(UiInputFieldTest, DisplayShowsTextPasswordMaskAndPlaceholderWhileEmpty) {
    EXPECT_TRUE(field->placeholder->enabled());
    field->TypeText("ab");
    EXPECT_EQ(field->textComponent->text, "ab");
    EXPECT_FALSE(field->placeholder->enabled());
    field->Backspace();
    field->Backspace();
    EXPECT_EQ(field->textComponent->text, "");
    EXPECT_TRUE(field->placeholder->enabled());

    field->contentType = ContentType::Password;
    field->SetText("s3cret");
    // The mask has one asterisk per character, six for "s3cret", and exists only in the display;
    // text() keeps the real value.
    EXPECT_EQ(field->textComponent->text, "******");
    EXPECT_EQ(field->text(), "s3cret");
    EXPECT_EQ(field->placeholder->text, "Enter name...") << "the hint is never overwritten";

    // A text component wired after the value was set catches up on the next frame.
    auto* late =
        engine.CreateObject("Late", &field->transform()->parent()->gameObject()->transform());
    auto* lateText = late->AddComponent<Text>();
    field->textComponent = lateText;
    engine.Frame();
    EXPECT_EQ(lateText->text, "******");
}

TEST_F(UiInputFieldTest, PressesSelectAndDeselectTheField) {
    const Vector2 onField{270, 480};
    auto* other = engine.CreateObject("Button", &root->transform());
    // 600 units above the centre is 300 pixels, which puts this object at screen y 780, clear of
    // the field's top edge at 510.
    other->transform().SetLocalPosition({0, 600, 0});
    other->AddComponent<Image>();
    const Vector2 onOther{270, 780};

    EXPECT_FALSE(events().TypeText("ignored")) << "no field has the focus";
    Tap(onField);
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(events().currentSelectedGameObject(), field->gameObject());
    EXPECT_TRUE(events().TypeText("Ann"));
    EXPECT_TRUE(events().PressBackspace());
    EXPECT_EQ(field->text(), "An");

    Tap(onField);
    EXPECT_TRUE(field->isFocused()) << "a press on the field itself keeps it";
    EXPECT_TRUE(ends.empty());

    Tap(onOther);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(events().currentSelectedGameObject(), nullptr);
    // The edit ends once, with the final text; the press on the field itself did not end it early.
    EXPECT_EQ(ends, (std::vector<std::string>{"An"}));
    EXPECT_FALSE(events().TypeText("x"));

    Tap(onField);
    Tap({5, 5});
    EXPECT_FALSE(field->isFocused()) << "a press over no UI deselects too";
    // This second edit typed nothing, yet its end is reported too.
    EXPECT_EQ(ends.size(), 2u);
}

TEST_F(UiInputFieldTest, SelectingAnotherFieldEndsTheFirstEdit) {
    auto* second = MakeField("Email", {0, 400});
    Tap({270, 480});
    ASSERT_TRUE(field->isFocused());
    // The second field sits 400 units up, which is 200 pixels: y 480 + 200 = 680.
    Tap({270, 680});
    EXPECT_FALSE(field->isFocused());
    EXPECT_TRUE(second->isFocused());
    // Counts the first field's ends alone, since the second field has no listener.
    EXPECT_EQ(ends.size(), 1u);
    events().TypeText("q");
    EXPECT_EQ(second->text(), "q");
    EXPECT_EQ(field->text(), "");

    // Selecting from code goes through the same bookkeeping.
    field->Select();
    EXPECT_EQ(events().currentSelectedGameObject(), field->gameObject());
    EXPECT_FALSE(second->isFocused());
    events().SetSelectedGameObject(nullptr);
    EXPECT_FALSE(field->isFocused());
    // The second end comes from clearing the selection after Select() had started another edit on
    // the first field.
    EXPECT_EQ(ends.size(), 2u);
}

TEST_F(UiInputFieldTest, NonInteractableFieldIsNotSelectedAndHidingEndsTheEdit) {
    field->interactable = false;
    Tap({270, 480});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(events().currentSelectedGameObject(), nullptr);

    field->interactable = true;
    Tap({270, 480});
    ASSERT_TRUE(field->isFocused());
    // No frame runs between hiding and the checks, so focus, selection and the end report must all
    // be settled inside SetActive.
    field->gameObject()->SetActive(false);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(events().currentSelectedGameObject(), nullptr);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_FALSE(events().TypeText("x"));
}

}  // namespace
}  // namespace engine
