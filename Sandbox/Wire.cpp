/*
 * Turns request text into parameters and replies back into text. ParsePairs splits on separators
 * and lets PercentDecode undo the escapes in each half; the result is a plain vector, so order and
 * repeated keys survive for Find and SortedByKey. SequenceLength is the one judge of UTF-8, shared
 * by the test and the repairing copy. On the way out, Serialise passes a JSON document through
 * DumpJson before any compression.
 */
#include "Sandbox/Wire.h"

#include <algorithm>
#include <charconv>

#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/Zlib.h"

namespace sandbox {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The length of the well-formed sequence at the start of text, 0 when it is ill-formed.
size_t SequenceLength(std::string_view text) {
    // Needs at least one byte of text. Plain char may be signed, so without the cast a byte such
    // as 0xC3 could compare as negative.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    // Only the second byte's range depends on the lead: E0 80 80 fails because 0x80 is below 0xA0,
    // and ED A0 80 (U+D800) because 0xA0 is above 0x9F.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // overlong
        high = lead == 0xED ? 0x9F : 0xBF;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;   // overlong
        high = lead == 0xF4 ? 0x8F : 0xBF;  // past U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

}  // namespace

std::optional<long long> WholeInteger(std::string_view text) {
    long long value = 0;
    // A leading minus is taken, a plus is not. Parsing stops at the first character that does not
    // fit, so "12junk" yields 12 and only the end check rejects it; overflow shows in ec.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        const size_t length = SequenceLength(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string FirstNonUtf8(const Params& params) {
    for (const auto& [key, value] : params) {
        if (!IsUtf8(key))
            return "a parameter name";
        if (!IsUtf8(value))
            return key;
    }
    return {};
}

std::string ToValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const size_t length = SequenceLength(text);
        if (length == 0) {
            // Bad bytes are replaced one at a time, so a cut-off E2 82 becomes two replacement
            // characters.
            out += "\xEF\xBF\xBD";
            text.remove_prefix(1);
            continue;
        }
        out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

std::string DumpJson(const nlohmann::ordered_json& document) {
    return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string DumpJson(const nlohmann::json& document) {
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The first of several equal keys wins; the pointer leads into params and must not be kept across
// a change to it.
const std::string* WireRequest::Find(std::string_view key) const {
    for (const auto& [k, v] : params)
        if (k == key)
            return &v;
    return nullptr;
}

std::string WireReply::Serialise() const {
    if (!document)
        return body;
    const std::string text = DumpJson(*document);
    // Compressed bytes are binary, so Base64 makes them text again. A reply without a document has
    // already returned its body, whatever zip says.
    return zip ? engine::Base64::Encode(engine::Zlib::Compress(text)) : text;
}

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // Skipping the plus test below keeps an escaped plus: "%2B" stays "+" even with
                // plusIsSpace.
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

Params ParsePairs(std::string_view text, bool plusIsSpace) {
    Params pairs;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('&', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view piece = text.substr(at, end - at);
        if (!piece.empty()) {
            const size_t equals = piece.find('=');
            const auto key = piece.substr(0, equals);
            const auto value =
                equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
            // Decoding waits until after the split, so "a=1%262" gives the value "1&2" and not two
            // pairs.
            pairs.emplace_back(PercentDecode(key, plusIsSpace), PercentDecode(value, plusIsSpace));
        }
        at = end + 1;
    }
    return pairs;
}

std::vector<const Param*> SortedByKey(const Params& params) {
    std::vector<const Param*> sorted;
    sorted.reserve(params.size());
    // Taken by reference because the addresses are kept; a copy would leave them dangling.
    for (const auto& param : params)
        sorted.push_back(&param);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Param* a, const Param* b) { return a->first < b->first; });
    return sorted;
}

}  // namespace sandbox
