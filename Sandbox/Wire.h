#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sandbox {

using Param = std::pair<std::string, std::string>;
using Params = std::vector<Param>;

// A request as the services read it, free of the HTTP server's types.
struct WireRequest {
    bool isGet = false;
    // The API path below the service's base, as the catalogues write it ("charge/mall").
    std::string api;
    // The parameters as received, in the order received.
    Params params;
    std::string contentType;
    std::string body;

    const std::string* Find(std::string_view key) const;
};

// An answer. A JSON document is serialised at the very end, after a fault may have changed it;
// `zip` then sends it compressed as the game backend's compressed replies travel.
struct WireReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::optional<nlohmann::ordered_json> document;
    bool zip = false;
    std::string location;

    std::string Serialise() const;
};

// Decodes %XX escapes (an escape that is not one is kept as it is); with plusIsSpace also "+".
std::string PercentDecode(std::string_view text, bool plusIsSpace);
// "a=1&b=2" into pairs, in order; empty pieces are skipped, a piece without "=" has an empty value.
Params ParsePairs(std::string_view text, bool plusIsSpace);
// The parameters sorted by key in byte order, keeping the received order of equal keys; they
// point into `params`, which must outlive them.
std::vector<const Param*> SortedByKey(const Params& params);

// A decimal integer that is the whole text ("12"; not "12junk", "1.5", " 12" or "").
std::optional<long long> WholeInteger(std::string_view text);

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past
// U+10FFFF.
bool IsUtf8(std::string_view text);
// The first key or value of the parameters that is not UTF-8 text, for the refusal; empty when
// every one is.
std::string FirstNonUtf8(const Params& params);
// The text with every ill-formed sequence replaced by U+FFFD, for echoing stored or received text.
std::string ToValidUtf8(std::string_view text);
// Compact JSON; text that is not UTF-8 (a row stored before such text was refused) is written
// with replacement characters instead of failing the answer.
std::string DumpJson(const nlohmann::ordered_json& document);
std::string DumpJson(const nlohmann::json& document);

}  // namespace sandbox
