#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

// One value of a pay-center request parameter. std::monostate is a missing value, which the
// body builders leave out with a logged error.
using PayCenterValue = std::variant<std::monostate, int32_t, int64_t, uint32_t, uint64_t, float,
                                    double, bool, std::string>;

struct PayCenterParam {
    std::string key;
    PayCenterValue value;
};

// The ordinary text of a value, as it is signed and sent in forms and queries: integers in
// decimal, texts as they are, floating-point numbers in their shortest round-trip form with a
// "." decimal point (scientific, as "1E+15", from 1e15 up and below 1e-4), bools as
// "true"/"false". A missing value has the empty text.
std::string PayCenterValueText(const PayCenterValue& value);
bool PayCenterValueMissing(const PayCenterValue& value);
// The value as a JSON member keeps its type. Nothing for a missing value.
bool PayCenterValueToJson(const PayCenterValue& value, nlohmann::ordered_json& out);
