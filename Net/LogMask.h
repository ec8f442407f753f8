#pragma once

#include <string>
#include <string_view>

// What a transport logs of a reply passes through here first, so no log line carries a full card
// number or a card's security code: a member named like either (card_number, cardNo, cvc, cvv,
// security_code ...) has its value replaced by "***", and any other run of 13 to 19 digits that
// passes the Luhn check is cut to its last four digits behind "****".
class LogMask {
  public:
    static std::string Mask(std::string_view text);
    static bool PassesLuhn(std::string_view digits);
    // The member names whose values are never logged, compared without case, "_" or "-".
    static bool IsSensitiveName(std::string_view name);
};
