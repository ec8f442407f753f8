/*
 * Drives one form field: it filters what is typed, formats card numbers and expiry dates as they
 * grow, and checks the value on request. Init binds the input field and the notice panel and
 * installs the mode's character filter; from then on each change arrives in OnValueChanged, which
 * can clear the notice and reformat. The formatters use lastLength, the length left by an earlier
 * change, to tell typing from deleting. The Check methods read the value and end in Verdict, which
 * shows the message and returns the result. A missing input field or notice panel is tolerated.
 */
#include "Deposit/Input/NoticeInputField.h"

#include <charconv>
#include <ctime>
#include <optional>

#include "Engine/Core/Time.h"
#include "Util/HelperFuncs.h"

namespace {

using Filter = std::function<char(const std::string&, int, char)>;

// A filter gets the field's text, the insert position and the character, and returns the character
// to put in, or 0 to refuse it.
Filter Accepting(bool (*accepts)(char32_t)) {
    return [accepts](const std::string&, int, char c) -> char { return accepts(c) ? c : 0; };
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Email lowers letters and InviteCode raises them, so the field already holds a single case. The
// cash filters also pass on the text so far, which the character alone would not tell.
Filter FilterOf(NIFType mode) {
    switch (mode) {
        case NIFType::Email:
            return [](const std::string&, int, char c) -> char {
                return HelperFuncs::IsEmailChar(c) ? Lower(c) : 0;
            };
        case NIFType::CardNumber:
            return Accepting(&HelperFuncs::IsCardNumberChar);
        case NIFType::CreditDate:
            // The field puts the "/" in after the month itself; the player who types one there
            // too means the same one, and "12//30" would be refused as a date.
            return [](const std::string& text, int position, char c) -> char {
                // With "12/" in the field and the position at 3, text[2] is the "/" already there
                // and the typed one is dropped. The range tests come first to keep the index
                // inside the text.
                if (c == '/' && position > 0 && position <= int(text.size()) &&
                    text[size_t(position) - 1] == '/')
                    return 0;
                return HelperFuncs::IsCreditDateChar(c) ? c : 0;
            };
        case NIFType::EnName:
            return Accepting(&HelperFuncs::IsEnNameChar);
        case NIFType::CVC:
        case NIFType::Numbers:
            return Accepting(&HelperFuncs::IsNumberChar);
        case NIFType::Cash:
            return [](const std::string& text, int, char c) -> char {
                return HelperFuncs::IsCashChar(text, c) ? c : 0;
            };
        case NIFType::CashNoMark:
            return [](const std::string& text, int, char c) -> char {
                return HelperFuncs::IsCashCharNoMark(text, c) ? c : 0;
            };
        case NIFType::InviteCode:
            return [](const std::string&, int, char c) -> char {
                return HelperFuncs::IsLetterNumberChar(c) ? Upper(c) : 0;
            };
        case NIFType::PhoneNumber:
            return Accepting(&HelperFuncs::IsPhoneNumberChar);
        case NIFType::ZipCode:
            return Accepting(&HelperFuncs::IsLetterNumberChar);
        case NIFType::CountryCode:
            return Accepting(&HelperFuncs::IsCountryCodeChar);
        case NIFType::State:
            return Accepting(&HelperFuncs::IsStateChar);
        case NIFType::City:
            return Accepting(&HelperFuncs::IsCityChar);
        default:
            return nullptr;
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string WithoutSpaces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ')
            out += c;
    return out;
}

int CurrentYear() {
    const std::time_t now = static_cast<std::time_t>(engine::Time::Wall());
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900.
    return local.tm_year + 1900;
}

// The year after the first "/", with two-digit years read as 20xx; nothing when it is no number.
std::optional<int> YearOf(const std::string& date) {
    // Without a "/" find gives npos, and npos + 1 wraps to 0, so the whole text would be read;
    // CheckDateLen7 rules that out before it calls.
    const std::string part = date.substr(date.find('/') + 1);
    int year = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), year);
    // The number must use up the whole part, so an empty year or "3x" gives nothing. "12/30" and
    // "12/2030" both give 2030.
    if (error != std::errc() || end != part.data() + part.size())
        return std::nullopt;
    return year <= 99 ? year + 2000 : year;
}

// What the expiry-date field becomes after an edit: its text and caret.
struct DateEdit {
    std::string text;
    int caret;
};

// A lone "/" goes; a first digit that can only start a one-digit month gets its "0" and "/".
std::optional<DateEdit> DateAfterOneChar(const std::string& text) {
    // The caller passes exactly one character, so text[0] exists. "5" becomes "05/" with the caret
    // at 3, while "0" and "1" wait for a second digit.
    if (text == "/")
        return DateEdit{"", 0};
    if (text[0] >= '2' && text[0] <= '9')
        return DateEdit{"0" + text + "/", 3};
    return std::nullopt;
}

// A month typed as one digit and "/" gets its leading "0"; two digits typed one after the other
// get their "/", unless they cannot be a month (13 and above), which keeps the first digit only.
std::optional<DateEdit> DateAfterTwoChars(const std::string& text, int lastLength) {
    const int end = int(text.size());
    // "1/" becomes "01/", while "0/" falls back to "0", as no month has that number.
    if (text[1] == '/') {
        if (text[0] == '0')
            return DateEdit{"0", 1};
        if (IsDigit(text[0]))
            return DateEdit{"0" + text, 3};
        return std::nullopt;
    }
    if (!IsDigit(text[0]) || !IsDigit(text[1]))
        return std::nullopt;
    // Only growth from one character adds the "/". Deleting it from "12/" leaves "12" with
    // lastLength 3, and putting it straight back would make it impossible to delete.
    if (lastLength != 1)
        return DateEdit{text, end};
    // "12" becomes "12/" and "13" falls back to "1". Both characters are known to be digits here,
    // so stoi cannot throw.
    const bool notAMonth = std::stoi(text) >= 13;
    return notAMonth ? DateEdit{text.substr(0, 1), 1} : DateEdit{text + "/", 3};
}

// A third character that is not the "/" goes after one.
std::optional<DateEdit> DateAfterThreeChars(const std::string& text) {
    // Comes up when the "/" was deleted and typing goes on: "12" then "3" gives "123", which
    // becomes "12/3" with the caret at 4.
    if (text[2] != '/')
        return DateEdit{text.substr(0, 2) + "/" + text.substr(2), 4};
    return DateEdit{text, 3};
}

}  // namespace

NoticeInputField::NoticeInputField(engine::GameObject* element, const std::string& title,
                                   NIFType mode)
    : BaseCell(element), handlerKey_("NoticeInputField") {
    if (!title.empty() && gameObject())
        if (auto* titleObject = gameObject()->Find("Title"))
            if (auto* text = titleObject->GetComponent<engine::Text>())
                text->text = title;
    Init(mode);
}

NoticeInputField::~NoticeInputField() {
    // The listener captures this, so it must be gone before the object is.
    if (inputField)
        inputField->onValueChanged.RemoveListener(handlerKey_);
}

void NoticeInputField::Init(NIFType mode) {
    InputClearNotice = true;
    inputField =
        gameObject() ? gameObject()->GetComponentInChildren<engine::InputField>(true) : nullptr;
    if (inputField) {
        // Keeps a second Init from leaving two handlers; listeners that others put on the field go
        // as well.
        inputField->onValueChanged.RemoveAllListeners();
        inputField->onValueChanged.AddListener(
            [this](const std::string& text) { OnValueChanged(text); }, handlerKey_);
    }
    noticePanel.reset();
    if (gameObject())
        if (auto* notice = gameObject()->Find("Notice")) {
            noticePanel = std::make_unique<NoticePanel>(notice);
            noticePanel->Clear();
        }
    Mode = mode;
    InitMode();
}

void NoticeInputField::InitMode() {
    if (!inputField)
        return;
    // The old filter goes first, because the US zip mode returns below without setting one and
    // relies on the content type and the limit instead.
    inputField->onValidateInput = nullptr;
    if (Mode == NIFType::ZipCodeUS) {
        inputField->contentType = engine::ContentType::IntegerNumber;
        inputField->characterLimit = 5;
        return;
    }
    inputField->onValidateInput = FilterOf(Mode);
}

void NoticeInputField::OnValueChanged(const std::string& text) {
    if (InputClearNotice && noticePanel)
        noticePanel->Clear();
    if (Mode == NIFType::CardNumber)
        FormatCardNumber(text);
    else if (Mode == NIFType::CreditDate)
        FormatCreditDate(text);
}

void NoticeInputField::PutText(const std::string& text, int caret) {
    if (!inputField)
        return;
    // The formatters run inside the change handler, and a notification from here would call them
    // again.
    inputField->SetTextWithoutNotify(text);
    inputField->SetCaretPosition(caret);
}

void NoticeInputField::FormatCardNumber(const std::string& text) {
    if (text.empty())
        return;
    // Only longer text is regrouped. A backspace after "1234 " leaves "1234", shorter than
    // lastLength, and regrouping it would put the space straight back.
    if (int(text.size()) > lastLength && inputField) {
        const int caret = inputField->caretPosition();
        const int length = int(text.size());
        const std::string digits = WithoutSpaces(text);
        temp_value.clear();
        // Rounds up, so five digits give (5 + 3) / 4 = 2 groups. A full group gets a space after
        // it, even the last, and a partial one none: "12345" becomes "1234 5".
        const size_t groups = (digits.size() + 3) / 4;
        for (size_t g = 0; g < groups; ++g) {
            if (digits.size() >= 4 * (g + 1))
                temp_value += digits.substr(4 * g, 4) + " ";
            else
                temp_value += digits.substr(4 * g);
        }
        // Keeps the caret's distance from the end: at 5 in "12345" it moves to 5 - 5 + 6 = 6 in
        // "1234 5".
        PutText(temp_value, caret - length + int(temp_value.size()));
    }
    lastLength = int(Value().size());
}

void NoticeInputField::FormatCreditDate(const std::string& text) {
    if (text.empty())
        return;
    // Only texts of one to three characters are reshaped; for longer ones edit stays empty and the
    // text is left as typed.
    std::optional<DateEdit> edit;
    if (text.size() == 1)
        edit = DateAfterOneChar(text);
    else if (text.size() == 2)
        edit = DateAfterTwoChars(text, lastLength);
    else if (text.size() == 3)
        edit = DateAfterThreeChars(text);
    if (edit)
        PutText(edit->text, edit->caret);
    lastLength = int(Value().size());
}

std::string NoticeInputField::ToCardNumber() const {
    return WithoutSpaces(Value());
}

std::string NoticeInputField::Value() const {
    return inputField ? inputField->text() : "";
}

void NoticeInputField::SetValueText(const std::string& text) {
    if (inputField)
        inputField->SetText(text);
}

int NoticeInputField::LimitLength() const {
    return inputField ? inputField->characterLimit : 0;
}

void NoticeInputField::SetLimitLength(int limit) {
    if (inputField)
        inputField->characterLimit = limit < 0 ? 0 : limit;
}

bool NoticeInputField::ReadOnly() const {
    return inputField && inputField->readOnly;
}

void NoticeInputField::SetReadOnly(bool readOnly) {
    if (inputField)
        inputField->readOnly = readOnly;
}

void NoticeInputField::SetValue(const std::string& text) {
    // Empty text is ignored, so clearing the field takes SetValueText.
    if (!text.empty())
        SetValueText(text);
}

void NoticeInputField::SetPlaceholderText(const std::string& text) {
    if (!gameObject())
        return;
    if (auto* placeholder = gameObject()->Find("Placeholder"))
        if (auto* label = placeholder->GetComponent<engine::Text>())
            label->text = text;
}

bool NoticeInputField::CheckModeValue() {
    // Only these two modes have a check here; any other gives false with the notice untouched.
    // Passing false keeps a success from showing on the panel.
    if (Mode == NIFType::EnName)
        return CheckFirstName(false);
    if (Mode == NIFType::Email)
        return CheckEmail(false);
    return false;
}

bool NoticeInputField::Verdict(bool passed, const char* message, bool showR) {
    // A failure shows its message whatever showR says; a pass touches the panel only when showR is
    // set. The result is the same without a panel.
    if (!passed) {
        if (noticePanel)
            noticePanel->SetW(message);
        return false;
    }
    if (showR && noticePanel)
        noticePanel->SetR("");
    return true;
}

bool NoticeInputField::NotEmpty(const char* message) {
    return Verdict(!Value().empty(), message);
}

bool NoticeInputField::LuhnCheck(const std::string& digits) {
    // Works from the right, doubling every second digit and taking 9 off a result above 9. For
    // "59", 9 stays and 5 becomes 10, then 1, so the sum is 10 and passes. An empty string sums to
    // 0 and passes too, so the caller checks the length.
    int sum = 0;
    bool doubled = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (!IsDigit(*it))
            return false;
        int digit = *it - '0';
        if (doubled && (digit *= 2) > 9)
            digit -= 9;
        sum += digit;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

bool NoticeInputField::CheckCardNumber(bool showR) {
    const std::string digits = ToCardNumber();
    // The 14 counts digits without the spaces that FormatCardNumber puts in.
    return Verdict(digits.size() >= 14 && LuhnCheck(digits),
                   "Please enter the correct credit card number", showR);
}

bool NoticeInputField::CheckDateLen7(bool showR) {
    const std::string date = Value();
    if (date.size() < 4 || date.find('/') == std::string::npos)
        return Verdict(false, "Please enter the correct credit card date");
    // Five characters fit "12/30" and seven fit "12/2030".
    if (date.size() != 5 && date.size() != 7)
        return Verdict(false, "Please enter 2 or 4 digit year");
    const std::optional<int> year = YearOf(date);
    // The optional is tested before it is read, as YearOf may give nothing. Years from the current
    // one through 2099 pass.
    return Verdict(year && *year < 2100 && *year >= CurrentYear(), "Please enter the correct year",
                   showR);
}

bool NoticeInputField::CheckDateLen5(bool showR) {
    const std::string date = Value();
    return Verdict(date.size() >= 5 && date.find('/') != std::string::npos,
                   "Please enter the correct credit card date", showR);
}

bool NoticeInputField::CheckCVC(bool showR) {
    return Verdict(Value().size() >= 3, "Please enter the correct credit card CVC", showR);
}

bool NoticeInputField::CheckFirstName(bool showR) {
    return Verdict(!Value().empty(), "Please enter the correct First Name", showR);
}

bool NoticeInputField::CheckLastName(bool showR) {
    return Verdict(!Value().empty(), "Please enter the correct Last Name", showR);
}

bool NoticeInputField::CheckEmail(bool showR) {
    return Verdict(HelperFuncs::IsEmailString(Value()), "Email format is not correct", showR);
}

bool NoticeInputField::CheckPassword(bool showR) {
    return Verdict(Value().size() >= 6, "Password format is not correct", showR);
}

bool NoticeInputField::CheckCash(double) {
    return Verdict(Value().size() >= 2, "Please enter the correct amount!");
}

bool NoticeInputField::CheckCashNoMark(double limit) {
    const std::string cash = Value();
    // find and rfind agree when there is no point (both npos) or just one; "1.2.3" gives 1 and 3
    // and is refused, and ".5" is refused for its first character.
    bool passed = !cash.empty() && cash[0] != '.' && cash.find('.') == cash.rfind('.');
    if (passed) {
        double value = 0;
        auto [end, error] = std::from_chars(cash.data(), cash.data() + cash.size(), value);
        // The whole text must be a number, and an amount equal to the limit passes: with a limit
        // of 10, "10" passes and "9.99" does not.
        passed = error == std::errc() && end == cash.data() + cash.size() && value >= limit;
    }
    return Verdict(passed, "Please enter the correct amount!");
}

bool NoticeInputField::CheckInviteCode() {
    return Verdict(Value().size() == 6, "Code format is not correct");
}

// The checks from here on ask only that something was entered, whatever its form; they differ in
// the message.
bool NoticeInputField::CheckCountry() {
    return NotEmpty("Please enter the correct country!");
}
bool NoticeInputField::CheckCountryCode() {
    return NotEmpty("Please enter the correct country!");
}
bool NoticeInputField::CheckProvince() {
    return NotEmpty("Please enter the correct province/state!");
}
bool NoticeInputField::CheckCity() {
    return NotEmpty("Please enter the correct town/city!");
}
bool NoticeInputField::CheckAddress() {
    return NotEmpty("Please enter correct address!");
}
bool NoticeInputField::CheckZipCode() {
    return NotEmpty("Please enter the correct zip code!");
}
bool NoticeInputField::CheckZipCodeUS() {
    return NotEmpty("Please enter the correct zip code!");
}
bool NoticeInputField::CheckBirthday() {
    return NotEmpty("Please enter correct birthday!");
}
bool NoticeInputField::CheckPhoneNumber() {
    return NotEmpty("Please enter correct phone number!");
}
bool NoticeInputField::CheckDefault() {
    return NotEmpty("Please enter correct format!");
}
