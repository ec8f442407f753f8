#include "Net/LogMask.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

constexpr size_t kShortestCard = 13;
constexpr size_t kLongestCard = 19;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Lets spellings such as Card_Number, card-number and "card number" compare equal to cardnumber.
std::string Normalised(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c != '_' && c != '-' && c != ' ')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// End of the JSON string starting at the quote at `at`, just past its closing quote.
size_t StringEnd(std::string_view text, size_t at) {
    for (size_t i = at + 1; i < text.size(); ++i) {
        // The character after a backslash is skipped, so an escaped quote does not end the string.
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

size_t SkipSpaces(std::string_view text, size_t at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

// End of a scalar value (number, word) starting at `at`.
size_t ScalarEnd(std::string_view text, size_t at) {
    while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' &&
           !std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

// Masks the values of sensitive members; everything else is copied as it is.
std::string MaskNamedMembers(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            out += text[i++];
            continue;
        }
        // Every string is tried as a name; a string that is a value fails the colon test below and
        // is simply copied.
        const size_t nameEnd = StringEnd(text, i);
        out.append(text.substr(i, nameEnd - i));
        const size_t colon = SkipSpaces(text, nameEnd);
        // Strips both quotes: "cvv" at 0 ends at 5 and gives the 3 characters from 1. The guard
        // covers a lone quote at the end of the text, where the length would wrap below zero.
        const std::string_view name = text.substr(i + 1, nameEnd >= i + 2 ? nameEnd - i - 2 : 0);
        i = nameEnd;
        if (colon >= text.size() || text[colon] != ':' || !LogMask::IsSensitiveName(name))
            continue;
        const size_t value = SkipSpaces(text, colon + 1);
        // Objects and lists are not masked whole; the loop goes on into them and judges inner
        // members by their own names.
        if (value >= text.size() || text[value] == '{' || text[value] == '[')
            continue;
        out.append(text.substr(nameEnd, value - nameEnd));
        i = text[value] == '"' ? StringEnd(text, value) : ScalarEnd(text, value);
        // The mask is quoted even for a number or null, so "cvv": 123 becomes "cvv": "***" and
        // valid JSON stays valid.
        out += "\"***\"";
    }
    return out;
}

std::string MaskCardRuns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (!IsDigit(text[i])) {
            out += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        const std::string_view run(text.data() + i, end - i);
        // Only the whole run is tested, so a 20-digit number is copied unchanged. A match keeps
        // its last four digits: 4111111111111111 becomes ****1111.
        if (run.size() >= kShortestCard && run.size() <= kLongestCard && LogMask::PassesLuhn(run))
            out.append("****").append(run.substr(run.size() - 4));
        else
            out.append(run);
        i = end;
    }
    return out;
}

// The length of the UTF-8 sequence a lead byte starts, 0 for a byte that starts none.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool IsControl(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
}

bool IsPrintableText(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = SequenceLength(lead);
        if (length == 0 || i + length > text.size() || IsControl(lead))
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// Length and hex prefix; the prefix is taken from what is shown, the length is the reply's.
std::string NotText(size_t length, std::string_view shown) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out = "<" + std::to_string(length) + " bytes, not text:";
    const size_t count = std::min(shown.size(), LogMask::kHexPrefix);
    for (size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        out += ' ';
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
    return out + (count < shown.size() ? " ...>" : ">");
}

}  // namespace

std::string LogMask::Printable(std::string_view text) {
    return IsPrintableText(text) ? std::string(text) : NotText(text.size(), text);
}

bool LogMask::IsSensitiveName(std::string_view name) {
    // Entries must be in the form Normalised produces, lower case without separators. Keep the
    // count exact: a larger one would add empty entries that match an empty name.
    static constexpr std::array<std::string_view, 14> kNames = {"cardnumber",
                                                                "cardno",
                                                                "cardnum",
                                                                "pan",
                                                                "cvc",
                                                                "cvv",
                                                                "cvv2",
                                                                "cvc2",
                                                                "cvn",
                                                                "securitycode",
                                                                "cardsecuritycode",
                                                                "cardcvc",
                                                                "cardcvv",
                                                                "cardcode"};
    const std::string n = Normalised(name);
    for (std::string_view k : kNames)
        if (n == k)
            return true;
    return false;
}

bool LogMask::PassesLuhn(std::string_view digits) {
    int sum = 0;
    bool twice = false;
    // Runs from the last digit to the first, doubling every second one. For 59: 9 is added, 5
    // doubles to 10 and drops to 1, and the sum 10 passes. The caller must pass digits only.
    for (size_t k = digits.size(); k-- > 0;) {
        int d = digits[k] - '0';
        if (twice && (d *= 2) > 9)
            d -= 9;
        sum += d;
        twice = !twice;
    }
    return !digits.empty() && sum % 10 == 0;
}

// Masked first, so that the hex prefix of a reply that is no text (Latin-1 JSON, say) cannot
// spell out a card number either.
std::string LogMask::Mask(std::string_view text) {
    const std::string masked = MaskCardRuns(MaskNamedMembers(text));
    return IsPrintableText(masked) ? masked : NotText(text.size(), masked);
}
