#include "Sandbox/JsonText.h"

#include "Sandbox/Wire.h"

namespace sandbox {
namespace {

// The escape of a byte that cannot stand as it is inside a JSON string; empty when it can.
// Control characters without a short form are written as DumpJson writes them, \u00xx.
std::string_view EscapeOf(unsigned char byte, char (&spelt)[7]) {
    switch (byte) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            break;
    }
    if (byte >= 0x20)
        return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    spelt[0] = '\\';
    spelt[1] = 'u';
    spelt[2] = '0';
    spelt[3] = '0';
    spelt[4] = kDigits[byte >> 4];
    spelt[5] = kDigits[byte & 0x0F];
    return {spelt, 6};
}

}  // namespace

JsonText& JsonText::Open(std::string_view key) {
    Key(key);
    text_ += '{';
    ++open_;
    first_ = true;
    return *this;
}

JsonText& JsonText::Close() {
    text_ += '}';
    --open_;
    first_ = false;
    return *this;
}

JsonText& JsonText::Field(std::string_view key, std::string_view text) {
    Key(key);
    String(text);
    return *this;
}

JsonText& JsonText::Field(std::string_view key, int64_t number) {
    Key(key);
    text_ += std::to_string(number);
    return *this;
}

std::string JsonText::Take() {
    while (open_ > 0)
        Close();
    return std::move(text_);
}

void JsonText::Key(std::string_view key) {
    if (!first_)
        text_ += ',';
    first_ = false;
    String(key);
    text_ += ':';
}

void JsonText::String(std::string_view text) {
    // Text an older store kept may not be UTF-8: the document writer's replacement characters
    // are the answer's, as for every other answer.
    if (!IsUtf8(text)) {
        text_ += DumpJson(nlohmann::ordered_json(std::string(text)));
        return;
    }
    text_ += '"';
    size_t run = 0;
    char spelt[7];
    for (size_t i = 0; i < text.size(); ++i) {
        const std::string_view escape = EscapeOf(static_cast<unsigned char>(text[i]), spelt);
        if (escape.empty())
            continue;
        text_.append(text, run, i - run);
        text_ += escape;
        run = i + 1;
    }
    text_.append(text, run);
    text_ += '"';
}

}  // namespace sandbox
