/*
 * Turns a parameter value into the text that is signed and sent, or into a typed JSON member. Both
 * conversions visit the variant and choose by the held type. Floating-point numbers go through
 * FloatText, which takes the shortest round-trip digits and lays them out again in plain or
 * scientific form.
 */
#include "Net/PayCenter/PayCenterParam.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace {

// Splits the shortest round-trip scientific text ("d.ddde±x") into its digits and exponent.
template <class T>
std::string FloatText(T value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc())
        return "0";
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    const size_t e = text.find('e');
    // For 1234.5 the text is "1.2345e+03", giving exponent 3 and, once the point is dropped below,
    // the digits "12345".
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    std::string_view mantissa = text.substr(0, e);
    std::string sign;
    if (!mantissa.empty() && mantissa.front() == '-') {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits.push_back(c);
    // The exponent gets at least two digits: 1e15 becomes "1E+15" and 1.5e-7 becomes "1.5E-07".
    // 0.0001 has exponent -4 and stays plain.
    if (exponent >= 15 || exponent < -4) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        return out + (exponent < 0 ? "E-" : "E+") + (magnitude < 10 ? "0" : "") +
               std::to_string(magnitude);
    }
    // For 0.001 the digits are "1" and the exponent is -3, so two zeros follow the point.
    if (exponent < 0)
        return sign + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    // Number of digits before the point. 1500 has digits "15" and whole 4, so two zeros are added;
    // 1234.5 is split after its fourth digit.
    const auto whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole)
        return sign + digits + std::string(whole - digits.size(), '0');
    return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace

std::string PayCenterValueText(const PayCenterValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            // bool needs its own branch ahead of the last one, where std::to_string would turn
            // true into "1".
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_floating_point_v<T>)
                return FloatText(v);
            else
                return std::to_string(v);
        },
        value);
}

bool PayCenterValueMissing(const PayCenterValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

bool PayCenterValueToJson(const PayCenterValue& value, nlohmann::ordered_json& out) {
    return std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                // out is left untouched, so the caller must check the result before using it.
                return false;
            } else if constexpr (std::is_same_v<T, float>) {
                // Through its own shortest text, so 0.1f goes out as 0.1 and not as the
                // double nearest to it.
                out = std::strtod(FloatText(v).c_str(), nullptr);
                return true;
            } else {
                out = v;
                return true;
            }
        },
        value);
}
