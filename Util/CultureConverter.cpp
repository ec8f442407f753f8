/*
 * Parses optional text with std::from_chars, which ignores the device's locale.
 */
#include "Util/CultureConverter.h"

#include <charconv>

#include "Engine/Core/Log.h"

double CultureConverter::ToDouble(const std::optional<std::string>& text) {
    // Absent text gives 0 without the warning that malformed text gets.
    if (!text)
        return 0;
    std::string_view s = *text;
    // from_chars accepts neither leading spaces nor a plus sign.
    while (!s.empty() && (s.front() == ' ' || s.front() == '+'))
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Stopping before the end means trailing junk, as in "12abc".
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
        engine::Log::Warning("CultureConverter: not a number: " + *text);
        return 0;
    }
    return value;
}

float CultureConverter::ToSingle(const std::optional<std::string>& text) {
    return static_cast<float>(ToDouble(text));
}
