#pragma once

#include <functional>
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/UiEvent.h"

namespace engine {

class Text;

enum class ContentType {
    Standard,
    IntegerNumber,
    DecimalNumber,
    Alphanumeric,
    Name,
    EmailAddress,
    Password,
    Pin
};

// A one-line text entry. Typed characters pass the content type's own rule, then the
// per-character filter (onValidateInput returns the character to insert, or 0 to refuse it),
// then the character limit; every change of text invokes onValueChanged. Characters are
// single bytes: Standard and Password take printable ASCII, so the caret and backspace always
// step over whole characters. While focused the field shows a blinking caret in its text and
// its focusMark (an object the scene gives it, shown only then).
class InputField : public Component {
    ENGINE_COMPONENT(InputField)
  public:
    Ref<Text> textComponent;
    Ref<Text> placeholder;
    Ref<GameObject> focusMark;
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;  // 0: no limit
    bool readOnly = false;
    bool interactable = true;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;
    std::function<char(const std::string& text, int position, char added)> onValidateInput;

    const std::string& text() const { return text_; }
    // Sets the text (cut to the limit), moves the caret to its end, invokes onValueChanged when
    // it changed.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    int caretPosition() const { return caret_; }
    void SetCaretPosition(int position);

    // Keyboard input while the field is selected.
    void TypeCharacter(char c);
    void TypeText(const std::string& characters);
    // Inserts text at the caret as one change, each character through the same rules and
    // filter as a typed one (refused characters are left out).
    void Paste(const std::string& characters);
    void Backspace();
    void Select();
    void Deselect();
    bool isFocused() const { return focused_; }
    // Half a blink: the caret shows for this long, then hides for as long.
    static constexpr double kBlinkSeconds = 0.5;
    bool caretShown() const { return focused_ && caretOn_; }

    void Update() override;
    // A field that goes away while focused ends its edit.
    void OnDisable() override;

  private:
    bool Accepts(const std::string& text, int caret, char c) const;
    char Validate(const std::string& text, int caret, char c) const;
    double Now() const;
    std::string CutToLimit(const std::string& value) const;
    void Refresh();
    void Changed();
    std::string text_;
    int caret_ = 0;
    bool focused_ = false;
    bool caretOn_ = false;
    double focusedAt_ = 0;
};

}  // namespace engine
