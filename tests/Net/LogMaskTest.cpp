#include <gtest/gtest.h>

#include <string>

#include "Net/LogMask.h"

TEST(LogMaskTest, HidesCardNumbersAndSecurityCodes) {
    struct Case {
        std::string text, masked;
    };
    const Case cases[] = {
        // named members, whatever their spelling or value type
        {R"({"card_number":"4111 1111 1111 1111","cvc":"123"})",
         R"({"card_number":"***","cvc":"***"})"},
        {R"({"cardNo" : 4111111111111111, "CVV":123, "security_code":"9\"9"})",
         R"({"cardNo" : "***", "CVV":"***", "security_code":"***"})"},
        // hyphenated and spaced spellings, with values that pass no card check
        {R"({"card-number":"4111-0000-0000-0000","security-code":7,"Card Number":"1"})",
         R"({"card-number":"***","security-code":"***","Card Number":"***"})"},
        // a Luhn-valid run of 13 to 19 digits anywhere, cut to its last four
        {"paid with 4111111111111111 today", "paid with ****1111 today"},
        {R"({"note":"card 378282246310005."})", R"({"note":"card ****0005."})"},
        {"4222222222222", "****2222"},
        // runs that fail Luhn, or are too short or long, stay
        {"order 4111111111111112", "order 4111111111111112"},
        {"id 411111111111", "id 411111111111"},
        {"n 41111111111111111111", "n 41111111111111111111"},
        // member names that merely resemble the sensitive ones, and nested values, stay
        {R"({"card_type":"visa","cvc_hint":"back","card_number":{"x":1}})",
         R"({"card_type":"visa","cvc_hint":"back","card_number":{"x":1}})"},
        {"", ""},
        {R"({"unterminated":"41111)", R"({"unterminated":"41111)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogMask::Mask(c.text), c.masked) << c.text;
}

TEST(LogMaskTest, LuhnCheckMatchesKnownNumbers) {
    for (const char* good : {"4111111111111111", "5555555555554444", "378282246310005", "0"})
        EXPECT_TRUE(LogMask::PassesLuhn(good)) << good;
    for (const char* bad : {"4111111111111112", "1234567812345678", ""})
        EXPECT_FALSE(LogMask::PassesLuhn(bad)) << bad;
}

// A reply that is no text reaches the log as its length and a hex prefix, never as raw bytes.
TEST(LogMaskTest, BytesThatAreNotTextAreShownAsLengthAndHex) {
    struct Case {
        std::string bytes, shown;
    };
    const std::string gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03{\xff", 12);
    const Case cases[] = {
        {gzip, "<12 bytes, not text: 1f 8b 08 00 00 00 00 00 00 03 7b ff>"},
        {std::string(40, '\x01'), "<40 bytes, not text:" +
                                      [] {
                                          std::string hex;
                                          for (size_t i = 0; i < LogMask::kHexPrefix; ++i)
                                              hex += " 01";
                                          return hex;
                                      }() +
                                      " ...>"},
        // Latin-1, a cut UTF-8 sequence, an escape character
        {"caf\xe9", "<4 bytes, not text: 63 61 66 e9>"},
        {"\xe4\xb8", "<2 bytes, not text: e4 b8>"},
        {"\x1b[2J", "<4 bytes, not text: 1b 5b 32 4a>"},
        // text, line breaks and any language stay as they are
        {"{\"msg\":\"支付 ok\"}\r\n\t", "{\"msg\":\"支付 ok\"}\r\n\t"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogMask::Printable(c.bytes), c.shown);
        EXPECT_EQ(LogMask::Mask(c.bytes), c.shown);
    }
    // A Latin-1 reply is masked before its hex is shown: the prefix spells out no card number.
    const std::string latin1 = "{\"card_number\":\"4111111111111111\",\"n\":\"caf\xe9\"}";
    const std::string shown = LogMask::Mask(latin1);
    EXPECT_EQ(shown.rfind("<" + std::to_string(latin1.size()) + " bytes, not text: 7b 22", 0), 0u)
        << shown;
    EXPECT_EQ(shown.find("34 31 31 31"), std::string::npos) << shown;
    EXPECT_NE(LogMask::Printable(latin1).find("34 31 31 31"), std::string::npos)
        << "the plain hex of the same bytes would";
}
