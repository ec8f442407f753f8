/*
 * Edits a field's text at a caret and keeps its label, hint and focus mark in step with it. Typed
 * and pasted characters must pass the content type's rule, the optional filter and the length
 * limit, and an accepted edit ends in Changed, which redraws before it notifies. Text set from
 * code skips the character checks and is only cut to the limit. Focus is shared with the
 * EventSystem: either side may start a change and calls the other, so both record their new state
 * first.
 */
#include "Engine/UI/InputField.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GuardedCall.h"
#include "Engine/Core/Log.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"

namespace engine {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Bytes of non-ASCII text fail whether char is signed (below 32) or unsigned (above 126).
bool IsPrintable(char c) {
    return c >= 32 && c < 127;
}
bool IsEmailCharacter(char c) {
    constexpr std::string_view kSymbols = "!#$%&'*+-/=?^_`{|}~.@";
    return IsDigit(c) || IsLetter(c) || kSymbols.find(c) != std::string_view::npos;
}

// A number keeps one sign, only in front; nothing may be typed before that sign.
bool AcceptsNumber(const std::string& text, int caret, char c, bool decimal) {
    // With "-5" and the caret at 0 even a second '-' is refused, while "5" still takes one there.
    if (caret == 0 && !text.empty() && text.front() == '-')
        return false;
    if (c == '-')
        return caret == 0;
    if (c == '.')
        return decimal && text.find('.') == std::string::npos;
    return IsDigit(c);
}

}  // namespace

bool InputField::Accepts(const std::string& text, int caret, char c) const {
    switch (contentType) {
        case ContentType::IntegerNumber:
            return AcceptsNumber(text, caret, c, false);
        case ContentType::DecimalNumber:
            return AcceptsNumber(text, caret, c, true);
        case ContentType::Alphanumeric:
            return IsLetter(c) || IsDigit(c);
        case ContentType::Pin:
            return IsDigit(c);
        case ContentType::EmailAddress:
            return IsEmailCharacter(c);
        case ContentType::Name:
            return IsLetter(c) || c == ' ' || c == '\'';
        case ContentType::Standard:
        case ContentType::Password:
            return IsPrintable(c);
    }
    return false;
}

char InputField::Validate(const std::string& text, int caret, char c) const {
    if (!onValidateInput)
        return c;
    // Stays 0 if the filter throws, and callers read 0 as refused.
    char passed = 0;
    // A filter that throws refuses the character.
    GuardedCall(
        "An input filter", [&] { passed = onValidateInput(text, caret, c); }, LogLevel::Warning);
    return passed;
}

// A limit of 0 or less means no limit.
std::string InputField::CutToLimit(const std::string& value) const {
    if (characterLimit > 0 && value.size() > static_cast<size_t>(characterLimit))
        return value.substr(0, static_cast<size_t>(characterLimit));
    return value;
}

void InputField::SetText(const std::string& value) {
    const std::string before = text_;
    SetTextWithoutNotify(value);
    // Compared after the cut: with limit 3 and text "abc", setting "abcd" notifies nobody.
    if (text_ != before)
        onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(const std::string& value) {
    text_ = CutToLimit(value);
    caret_ = static_cast<int>(text_.size());
    Refresh();
}

void InputField::SetCaretPosition(int position) {
    caret_ = std::clamp(position, 0, static_cast<int>(text_.size()));
}

void InputField::TypeCharacter(char c) {
    if (readOnly || !interactable || !Accepts(text_, caret_, c))
        return;
    c = Validate(text_, caret_, c);
    if (c == 0)
        return;
    if (characterLimit > 0 && text_.size() >= static_cast<size_t>(characterLimit))
        return;
    text_.insert(static_cast<size_t>(caret_), 1, c);
    ++caret_;
    Changed();
}

// Each accepted character notifies separately, unlike Paste.
void InputField::TypeText(const std::string& characters) {
    for (char c : characters)
        TypeCharacter(c);
}

void InputField::Paste(const std::string& characters) {
    if (readOnly || !interactable)
        return;
    // Works on copies, so the checks see the text as built so far and listeners hear of one
    // finished change.
    std::string text = text_;
    int caret = caret_;
    for (char c : characters) {
        if (characterLimit > 0 && text.size() >= static_cast<size_t>(characterLimit))
            break;
        // A refused character is skipped and the rest go on: "1a2" pasted into an empty Pin field
        // gives "12" if no filter objects.
        if (!Accepts(text, caret, c) || (c = Validate(text, caret, c)) == 0)
            continue;
        text.insert(static_cast<size_t>(caret), 1, c);
        ++caret;
    }
    if (text == text_)
        return;
    text_ = std::move(text);
    caret_ = caret;
    Changed();
}

void InputField::Backspace() {
    if (readOnly || !interactable || caret_ == 0)
        return;
    text_.erase(static_cast<size_t>(caret_ - 1), 1);
    --caret_;
    Changed();
}

void InputField::Changed() {
    Refresh();
    // Keeps the field alive should a listener free it.
    auto keep = weak_from_this().lock();
    onValueChanged.Invoke(text_);
}

void InputField::Select() {
    if (focused_ || !interactable || !isActiveAndEnabled())
        return;
    // Set before the EventSystem is told, since it calls Select again, which must then return at
    // once.
    focused_ = true;
    caret_ = static_cast<int>(text_.size());
    focusedAt_ = Now();
    caretOn_ = true;
    Refresh();
    auto& events = gameObject()->engine().GetService<EventSystem>();
    if (events.currentSelectedGameObject() != gameObject())
        events.SetSelectedGameObject(gameObject());
}

void InputField::Deselect() {
    if (!focused_)
        return;
    focused_ = false;
    Refresh();
    auto& events = gameObject()->engine().GetService<EventSystem>();
    // False when the EventSystem began this, as it has already moved its selection on.
    if (events.currentSelectedGameObject() == gameObject())
        events.SetSelectedGameObject(nullptr);
    auto keep = weak_from_this().lock();
    // Comes last, so listeners find focus and selection already settled.
    onEndEdit.Invoke(text_);
}

double InputField::Now() const {
    return gameObject()->engine().time().unscaledTime;
}

void InputField::Update() {
    // Blinks on real play time, not game time: a slowed or paused game still shows the caret.
    if (focused_)
        caretOn_ = std::fmod(Now() - focusedAt_, 2 * kBlinkSeconds) < kBlinkSeconds;
    // Picks up a text component or content type set after the text was.
    Refresh();
}

// Losing focus this way also fires onEndEdit.
void InputField::OnDisable() {
    Deselect();
}

void InputField::Refresh() {
    if (Text* shown = textComponent.get()) {
        std::string text =
            contentType == ContentType::Password ? std::string(text_.size(), '*') : text_;
        // The bar goes only into the label's copy, never into text_; the mask has one star per
        // byte, so caret_ fits it too.
        if (caretShown())
            text.insert(static_cast<size_t>(std::clamp(caret_, 0, int(text.size()))), 1, '|');
        shown->text = std::move(text);
    }
    // The hint says what belongs in an empty field until the player is about to type there.
    if (Text* hint = placeholder.get())
        hint->SetEnabled(text_.empty() && !focused_);
    // Refresh runs every update, so the mark is switched only when its state differs.
    if (GameObject* mark = focusMark.get(); mark && mark->activeSelf() != focused_)
        mark->SetActive(focused_);
}

}  // namespace engine
