/*
 * Converts coin values to and from names and printed numbers around a gap: values 100 and 101 are
 * NoCoin and GrayCoin. Below the gap the printed number is the value plus one, above it the value
 * minus one, so numbers run from 1 to 999 without a break.
 */
#include "Game/Stacks/CoinNo.h"

#include <charconv>

namespace {
constexpr int32_t kNoCoin = 100;
constexpr int32_t kGrayCoin = 101;
constexpr int32_t kLastValue = 1000;
constexpr std::string_view kPrefix = "Coin";
}  // namespace

std::string CoinNoName(CoinNo coinNo) {
    const int32_t value = static_cast<int32_t>(coinNo);
    if (value == kNoCoin)
        return "NoCoin";
    if (value == kGrayCoin)
        return "GrayCoin";
    if (value >= 0 && value < kNoCoin)
        return std::string(kPrefix) + std::to_string(value + 1);
    if (value > kGrayCoin && value <= kLastValue)
        return std::string(kPrefix) + std::to_string(value - 1);
    // Values outside 0 to 1000 become bare digits, which ParseCoinNo rejects for lack of the
    // prefix.
    return std::to_string(value);
}

std::optional<CoinNo> CoinNoFromNumber(int number) {
    if (number >= 1 && number <= 100)
        return static_cast<CoinNo>(number - 1);
    // Steps over the gap: 100 gives value 99, but 101 gives value 102.
    if (number >= 101 && number <= 999)
        return static_cast<CoinNo>(number + 1);
    return std::nullopt;
}

std::optional<CoinNo> ParseCoinNo(std::string_view name) {
    if (name == "NoCoin")
        return CoinNo::NoCoin;
    if (name == "GrayCoin")
        return CoinNo::GrayCoin;
    if (!name.starts_with(kPrefix))
        return std::nullopt;
    const std::string_view digits = name.substr(kPrefix.size());
    // Member names carry plain digits: no sign, no leading zero, nothing after them.
    if (digits.empty() || digits.front() < '1' || digits.front() > '9')
        return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // An overflowing number sets error; trailing text, as in Coin12x, leaves end short of the last
    // character.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return CoinNoFromNumber(number);
}

int CoinPrintedNumber(CoinNo coinNo) {
    const std::string name = CoinNoName(coinNo);
    if (!name.starts_with(kPrefix))
        return 0;
    return std::stoi(name.substr(kPrefix.size()));
}
