#pragma once

#include <string>
#include <string_view>

// What a transport logs of a reply passes through here first, so no log line carries a full card
// number or a card's security code: a member named like either (card_number, cardNo, cvc, cvv,
// security_code ...) has its value replaced by "***", and any other run of 13 to 19 digits that
// passes the Luhn check is cut to its last four digits behind "****".
//
// Bytes that are not text (a gzip body, invalid UTF-8, control characters) are never written as
// they are: the log line gets their length and a hex prefix instead, so a broken reply cannot
// garble a terminal or a log file.
class LogMask {
  public:
    static std::string Mask(std::string_view text);
    // The text as it is when it is printable UTF-8 (tabs and line breaks allowed), otherwise
    // "<N bytes, not text: 1f 8b 08 ...>" with at most kHexPrefix bytes shown.
    static std::string Printable(std::string_view text);
    static constexpr size_t kHexPrefix = 32;
    static bool PassesLuhn(std::string_view digits);
    // The member names whose values are never logged, compared without case, "_" or "-".
    static bool IsSensitiveName(std::string_view name);
};
