#pragma once

#include <optional>
#include <string>
#include <string_view>

// Number parsing with a fixed culture ("en-US", decimal point ".") whatever the device says.
// Text that is not a number reads as 0 with a warning.
class CultureConverter {
  public:
    static constexpr std::string_view culture = "en-US";
    static double ToDouble(const std::optional<std::string>& text);
    static double ToDouble(double value) { return value; }
    static float ToSingle(const std::optional<std::string>& text);
    static float ToSingle(double value) { return static_cast<float>(value); }
};
