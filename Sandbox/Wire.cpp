/*
 * Turns raw query and form text into ordered pairs, and replies into the text that is sent. Pairs
 * are split before they are decoded, so an escaped "&" or "=" stays inside its key or value.
 */
#include "Sandbox/Wire.h"

#include <algorithm>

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

}  // namespace

// The first of several equal keys wins. Null means the key is absent, unlike a pointer to an empty
// value; the pointer holds only while params is unchanged.
const std::string* WireRequest::Find(std::string_view key) const {
    for (const auto& [k, v] : params)
        if (k == key)
            return &v;
    return nullptr;
}

std::string WireReply::Serialise() const {
    if (!document)
        return body;
    const std::string text = document->dump();
    // Only a document is ever compressed; a plain body ignores zip.
    return zip ? engine::Base64::Encode(engine::Zlib::Compress(text)) : text;
}

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Needs two characters after the "%": "%41" gives 4 * 16 + 1 = 65, "A", while a final "%4"
        // is kept as text.
        if (c == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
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
    // "a=1&&b" gives (a, 1) and (b, empty). After the last piece, at is one past the size, which
    // ends the loop.
    while (at <= text.size()) {
        size_t end = text.find('&', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view piece = text.substr(at, end - at);
        if (!piece.empty()) {
            // Only the first "=" splits, so "k=a=b" has the value "a=b".
            const size_t equals = piece.find('=');
            const auto key = piece.substr(0, equals);
            const auto value =
                equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
            pairs.emplace_back(PercentDecode(key, plusIsSpace), PercentDecode(value, plusIsSpace));
        }
        at = end + 1;
    }
    return pairs;
}

Params SortedByKey(Params params) {
    std::stable_sort(params.begin(), params.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return params;
}

}  // namespace sandbox
