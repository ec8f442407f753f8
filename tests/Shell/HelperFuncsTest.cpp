/*
 * Pins the exact results of the money, character, text, time and id helpers, along with number
 * parsing, log tags and random draws. Most tests compare literal input with literal output, so an
 * edited expectation means that callers see different behaviour. Where bad input is reported by a
 * warning, a Log::Capture opened before the call collects it. The tests at the end build an engine
 * of their own, because the user id, the time stamp and the random state are read in relation to a
 * running game.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Util/CultureConverter.h"
#include "Util/DebugLog.h"
#include "Util/HelperFuncs.h"
#include "Util/RandomCenter.h"

using engine::Log;
using engine::LogLevel;

TEST(HelperFuncsMoney, AutoDoubleCashCutsAfterFourDecimalsAndRaisesToTheCent) {
    const std::pair<double, const char*> cases[] = {
        {5, "5"},     {5.5, "5.5"},     {5.05, "5.05"}, {1.2345, "1.24"},
        {0.999, "1"}, {19.99, "19.99"}, {0.1, "0.1"},   {100.001, "100.01"},
    };
    for (const auto& [cash, text] : cases)
        EXPECT_EQ(HelperFuncs::AutoDoubleCash(cash), text) << cash;
}

TEST(HelperFuncsMoney, FixedDecimalTextsRoundMidpointsAwayFromZero) {
    // Decided on the double's exact value: exact binary halves go up, values stored just
    // below a half stay down, values just above go up.
    struct Case {
        std::string (*format)(double);
        double cash;
        const char* text;
    };
    // AutoDoubleCash45 works to two decimals and drops trailing zeros, so 99.995 gives 100.
    // AutoDoubleCashEx works to one decimal and keeps the zero that a carry leaves, so 99.96 gives
    // 100.0.
    const Case cases[] = {
        {HelperFuncs::AutoDoubleCash45, 1.125, "1.13"},
        {HelperFuncs::AutoDoubleCash45, -1.125, "-1.13"},
        {HelperFuncs::AutoDoubleCash45, 0.375, "0.38"},
        {HelperFuncs::AutoDoubleCash45, 9.995, "9.99"},  // 9.99499999...
        {HelperFuncs::AutoDoubleCash45, 1.005, "1"},     // 1.00499999...
        {HelperFuncs::AutoDoubleCash45, 99.995, "100"},  // 99.99500000000000454...
        {HelperFuncs::AutoDoubleCashEx, 0.25, "0.3"},
        {HelperFuncs::AutoDoubleCashEx, 5.25, "5.3"},
        {HelperFuncs::AutoDoubleCashEx, 0.35, "0.3"},  // 0.34999999...
        {HelperFuncs::AutoDoubleCashEx, 9.95, "9.9"},  // 9.94999999...
        {HelperFuncs::AutoDoubleCashEx, 9.75, "9.8"},
        {HelperFuncs::AutoDoubleCashEx, 99.96, "100.0"},
        // A negative value whose rounding carries into a new digit keeps its sign in front.
        {HelperFuncs::AutoDoubleCashEx, -9.96, "-10.0"},
        {HelperFuncs::AutoDoubleCash45, -99.996, "-100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.format(c.cash), c.text) << c.cash;
    EXPECT_EQ(HelperFuncs::AutoDoubleCash(5.25, 0.1), "5.3");
    EXPECT_EQ(HelperFuncs::AutoDoubleCash(0.25, 0.1), "0.3");
    EXPECT_EQ(HelperFuncs::AutoDoubleCash(7.05, 0.1), "7");  // 7.04999...: "7.0" then no decimal
}

TEST(HelperFuncsMoney, VariantsAndCurrencyTexts) {
    EXPECT_EQ(HelperFuncs::AutoDoubleCash45(1.2345), "1.23");
    EXPECT_EQ(HelperFuncs::AutoDoubleCash45(2.50), "2.5");
    EXPECT_EQ(HelperFuncs::AutoDoubleCashEx(3), "3");
    EXPECT_EQ(HelperFuncs::AutoDoubleCashEx(3.26), "3.3");
    // The second argument is not a step to round to: with 0.5, a value of 4.3 stays 4.3 and does
    // not move to 4.5.
    EXPECT_EQ(HelperFuncs::AutoDoubleCash(4.0, 0.5), "4");
    EXPECT_EQ(HelperFuncs::AutoDoubleCash(4.3, 0.5), "4.3");
    // Returns a number, not a text, and rounds up where AutoDoubleCash45 gives 1.23 for the same
    // input.
    EXPECT_DOUBLE_EQ(HelperFuncs::DoubleCashUp(1.2345), 1.24);
    // The two functions number the kinds from 0 and from 1: dollars are 0 here and 1 in the other,
    // percent 2 and 3. A kind passed to the wrong function can turn a price into a bare number.
    // Percent drops the decimals instead of rounding, so 15.7 gives 15%.
    EXPECT_EQ(HelperFuncs::CurrencyToStringStart0(0, 9.99), "$9.99");
    EXPECT_EQ(HelperFuncs::CurrencyToStringStart0(2, 15.7), "15%");
    EXPECT_EQ(HelperFuncs::CurrencyToStringStart0(1, 5.5), "5.5");
    EXPECT_EQ(HelperFuncs::CurrencyToStringStart1(1, 9.99), "$9.99");
    EXPECT_EQ(HelperFuncs::CurrencyToStringStart1(3, 20), "20%");
    EXPECT_EQ(HelperFuncs::CurrencyToStringStart1(0, 7), "7");
}

// The separator goes before the last three digits and nowhere else, so 1234567 has no comma after
// the 1. The minus sign is not counted as a digit, which is why -999 gets none.
TEST(HelperFuncsMoney, NumberToDotNumberPutsOnlyOneSeparator) {
    const std::pair<int, const char*> cases[] = {
        {999, "999"}, {1000, "1,000"}, {1234567, "1234,567"}, {-1000, "-1,000"}, {-999, "-999"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(HelperFuncs::NumberToDotNumber(n), text) << n;
}

TEST(HelperFuncsChars, FieldPredicates) {
    EXPECT_TRUE(HelperFuncs::IsNumberChar('7'));
    EXPECT_FALSE(HelperFuncs::IsNumberChar(U'\u0663'));  // a digit of another script
    EXPECT_FALSE(HelperFuncs::IsEnNameChar(U'\u00e9'));
    EXPECT_TRUE(HelperFuncs::IsPhoneNumberChar('+'));
    EXPECT_TRUE(HelperFuncs::IsCardNumberChar(' '));
    EXPECT_TRUE(HelperFuncs::IsCardDateChar('/'));
    EXPECT_FALSE(HelperFuncs::IsStateChar('1'));
    EXPECT_TRUE(HelperFuncs::IsEmailChar('_'));
    EXPECT_FALSE(HelperFuncs::IsEmailChar('+'));
    EXPECT_TRUE(HelperFuncs::IsLetterNameChar('.'));

    // The first argument is the text typed so far and the second the character to be added. A
    // second dot is refused, and so is a second dollar sign.
    EXPECT_FALSE(HelperFuncs::IsCashChar("12.5", '.'));
    EXPECT_TRUE(HelperFuncs::IsCashChar("12.5", '$'));
    EXPECT_FALSE(HelperFuncs::IsCashChar("$12", '$'));
    // This variant refuses the dollar sign even when the text has none yet.
    EXPECT_FALSE(HelperFuncs::IsCashCharNoMark("12", '$'));
    EXPECT_TRUE(HelperFuncs::IsCashCharNoMark("12", '.'));

    EXPECT_TRUE(HelperFuncs::IsValidChar('a'));
    // U+3002 is the ideographic full stop and U+FF0C the full-width comma, so punctuation is
    // refused in both scripts, while the Chinese character below passes.
    for (char32_t bad : {U'/', U':', U'\t', U' ', U'.', U'\u3002', U'\uFF0C'})
        EXPECT_FALSE(HelperFuncs::IsValidChar(bad)) << static_cast<int>(bad);
    EXPECT_TRUE(HelperFuncs::IsValidChar(U'\u4e2d'));
    EXPECT_TRUE(HelperFuncs::IsChineseLetter(0x4E2D));
    // The CJK Unified Ideographs block ends at U+9FFF, so this is the first code point beyond it.
    EXPECT_FALSE(HelperFuncs::IsChineseLetter(0xA000));
}

// The rule is narrower than the mail standards. A hyphen passes before the at sign but not in the
// domain, endings of one or four letters fail, and after a two-part ending such as co.uk a third
// letter is too many. The match ignores case.
TEST(HelperFuncsChars, EmailAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"player@mail.com", true},  {"Player.One@Mail.COM", true},
        {"a_b-c@shop.co.uk", true}, {"x@mail.sub.example.com", false},
        {"x@my-mail.com", false},   {"no-at-sign.com", false},
        {"x@mail.c", false},        {"x@mail.info", false},
        {"x@shop.co.ukk", false},   {"", false},
    };
    for (const auto& [email, ok] : cases)
        EXPECT_EQ(HelperFuncs::IsEmailString(std::string(email)), ok) << email;
    EXPECT_FALSE(HelperFuncs::IsEmailString(std::nullopt));
}

TEST(HelperFuncsText, Base64RoundTripsAndRefusesGarbageWithoutThrowing) {
    // The three lengths cover each padding: 4 bytes leave one over and need two signs, 5 leave two
    // over and need one, and 3 fill a group exactly.
    EXPECT_EQ(HelperFuncs::StringToBase64String("coin"), "Y29pbg==");
    EXPECT_EQ(HelperFuncs::StringToBase64String("stack"), "c3RhY2s=");
    EXPECT_EQ(HelperFuncs::StringToBase64String("abc"), "YWJj");
    // The second letter takes two bytes in UTF-8, so the round trip shows that bytes, not
    // characters, are encoded.
    const std::string utf8 = "m\xc3\xbcnze";
    EXPECT_EQ(HelperFuncs::Base64StringToString(HelperFuncs::StringToBase64String(utf8)), utf8);
    // Bytes come back unsigned, 255 and not -1, and a zero byte doesn't end the result.
    auto bytes = HelperFuncs::Base64StringToInt32s("/wA=");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (std::vector<int>{255, 0}));

    Log::Capture capture;
    // Covers a length that is not a multiple of four, a character outside the alphabet, and
    // padding that stands too early or is too long.
    for (const char* bad : {"abc", "a=bc", "ab!c", "=abc", "Y29p=g==", "Y===", "Y29pY==="})
        EXPECT_FALSE(HelperFuncs::Base64StringToString(bad)) << bad;
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "not Base64"));
}

// TimeSpanToDate picks its form by size. 90000 is a day and an hour, giving 1Day1h; 86500 leaves
// only 100 seconds over, so no hour is shown; from two days on the hours are dropped, although
// 200000 has seven left. Exactly 86400 still prints as a clock, so the day form starts above it.
TEST(HelperFuncsText, TimeTexts) {
    EXPECT_EQ(HelperFuncs::TimeSpanToDate(90000), "1Day1h");
    EXPECT_EQ(HelperFuncs::TimeSpanToDate(86500), "1 Day");
    EXPECT_EQ(HelperFuncs::TimeSpanToDate(200000), "2 Days");
    EXPECT_EQ(HelperFuncs::TimeSpanToDate(3661), "01:01:01");
    EXPECT_EQ(HelperFuncs::TimeSpanToDate(86400), "24:00:00");
    // Hours run on past 24: 100000 is 27 hours (97200), 46 minutes (2760) and 40 seconds.
    EXPECT_EQ(HelperFuncs::TimeSpanToIn24Hour(100000), "27:46:40");
    EXPECT_EQ(HelperFuncs::TimeSpanToFullDate(90061), "1d:01:01:01");
    EXPECT_EQ(HelperFuncs::TimeSpanToFullDate(59), "00:00:59");
    EXPECT_EQ(HelperFuncs::SecondsToTimeString(125), "02:05");
    EXPECT_EQ(HelperFuncs::GetDayBySeconds(86399), 0);
    // Day numbers are compared, not elapsed time: the two moments are 259195 seconds apart, five
    // short of three full days, yet they fall on days 3 and 0.
    EXPECT_EQ(HelperFuncs::GetDayInterval(86400 * 3 + 5, 10), 3);
    // A day runs from its first second up to, but not including, the first second of the next.
    EXPECT_TRUE(HelperFuncs::IsSameDay(86400, 86400 * 2 - 1));
    EXPECT_FALSE(HelperFuncs::IsSameDay(86399, 86400));
}

TEST(HelperFuncsIds, RandomIdsAndOrderIds) {
    const std::string ids = HelperFuncs::CreateRandomIds(32);
    EXPECT_EQ(ids.size(), 32u);
    EXPECT_EQ(ids.find_first_not_of(HelperFuncs::DistinctIdTable), std::string::npos);
    EXPECT_EQ(HelperFuncs::CreateRandomIds(0), "");
    EXPECT_EQ(HelperFuncs::CreateRandomIds(-3), "");

    const std::string id = HelperFuncs::GenerateOrderId(7);
    // year-month-day-stamp-draw-user, without leading zeros in month and day.
    std::vector<std::string> m = {id, ""};
    for (char c : id) {
        if (c == '-')
            m.emplace_back();
        else
            m.back() += c;
    }
    ASSERT_EQ(m.size(), 7u) << id;
    for (size_t i = 1; i < m.size(); ++i)
        ASSERT_TRUE(!m[i].empty() && m[i].find_first_not_of("0123456789") == std::string::npos)
            << id;
    EXPECT_EQ(m[1].size(), 4u);
    EXPECT_NE(m[2][0], '0');
    EXPECT_NE(m[3][0], '0');
    EXPECT_EQ(m[5].size(), 6u);
    EXPECT_EQ(m[6], "7");
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    EXPECT_EQ(std::stoi(m[1]), tm.tm_year + 1900);
    EXPECT_EQ(std::stoi(m[2]), tm.tm_mon + 1);
    EXPECT_EQ(std::stoi(m[3]), tm.tm_mday);
    // The stamp is local wall-clock milliseconds: within a minute of now shifted by the zone.
    const long long stamp = std::stoll(m[4]);
    const long long expected = (static_cast<long long>(now) + tm.tm_gmtoff) * 1000;
    EXPECT_LT(std::llabs(stamp - expected), 60000);
}

TEST(HelperFuncsIds, RandomListsAndDraws) {
    auto& random = RandomCenter::Instance();
    // The upper bound is excluded, so 3 to 7 holds four values. Asking for as many or more gives
    // the whole range in order, without repeats to make up the count.
    EXPECT_EQ(random.GetRandomList(3, 7, 4), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(random.GetRandomList(3, 7, 9), (std::vector<int>{3, 4, 5, 6}));
    auto some = random.GetRandomList(0, 100, 10);
    ASSERT_EQ(some.size(), 10u);
    // Sorting brings equal values together, so finding no equal neighbours proves that there are
    // no duplicates.
    std::sort(some.begin(), some.end());
    EXPECT_EQ(std::adjacent_find(some.begin(), some.end()), some.end());
    for (int v : some)
        EXPECT_TRUE(v >= 0 && v < 100);

    RandomIdxs idxs;
    // Each index from 0 to 4 comes out once, in any order, and a further draw gives -1 instead of
    // starting over.
    idxs.Reset(5);
    std::vector<int> drawn;
    for (int i = 0; i < 5; ++i)
        drawn.push_back(idxs.GetValue());
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(idxs.GetValue(), -1);
}

TEST(HelperFuncsFloats, TolerancesAndNumbers) {
    // A difference of 0.01 still counts as equal and 0.02 does not; the xxx variant is stricter
    // and already refuses 0.002.
    EXPECT_TRUE(HelperFuncs::IsFloatEquals(1.0f, 1.01f));
    EXPECT_FALSE(HelperFuncs::IsFloatEquals(1.0f, 1.02f));
    EXPECT_FALSE(HelperFuncs::IsFloatEquals_xxx(1.0f, 1.002f));
    EXPECT_TRUE(HelperFuncs::IsVector3Zero({0.005f, -0.01f, 0}));
    EXPECT_FALSE(HelperFuncs::IsVector3Equals({0, 0, 0}, {0, 0, 0.02f}));
    EXPECT_DOUBLE_EQ(CultureConverter::ToDouble(std::string("3.25")), 3.25);
    EXPECT_DOUBLE_EQ(CultureConverter::ToDouble(std::nullopt), 0);
    Log::Capture capture;
    // A decimal comma makes the whole text invalid: the result is 0 with a warning, not 3 or 325.
    EXPECT_DOUBLE_EQ(CultureConverter::ToDouble(std::string("3,25")), 0);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "not a number"));
}

TEST(DebugLogLines, ColourTagsAndNotifications) {
    Log::Capture capture;
    DebugLog::Red("careful");
    DebugLog::LogWarning("plain warning");
    HelperFuncs::ShowNotification("saved");
    EXPECT_TRUE(capture.Contains(LogLevel::Normal, "<color=red>careful</color>"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "plain warning"));
    EXPECT_TRUE(
        capture.Contains(LogLevel::Normal, "<color=yellow>ShowNotification = saved</color>"));
    // Tagged returns the marked text to its caller, so it is checked directly and not through the
    // capture.
    EXPECT_EQ(DebugLog::Tagged(DebugLog::HttpRequest, "x"), "<color=#00C4FDFF>x</color>");
}

TEST(RandomCenterSeed, FirstUseInsideAGameKeepsTheRunsSeed) {
    engine::Engine engine;
    engine::Random::InitState(42);
    const int expected = engine::Random::Range(0, 1000000);
    // The expected number was the first draw after seeding with 42, and the state was then wound
    // back. Any reseeding or extra draw on the way to this one would give another number.
    engine::Random::InitState(42);
    // The payment configuration's first draw must not reseed a replayed run.
    EXPECT_EQ(RandomCenter::Instance().GetIntRange(0, 1000000), expected);
}

TEST(HelperFuncsIds, TheUserIdIsTheCurrentEnginesOwn) {
    Log::Capture capture;
    engine::Engine first;
    // The source belongs to the engine it is registered with, and GetUserId asks the current
    // engine. The inner engine becomes current while it lives and has no source at first, hence 0;
    // when its scope ends, the first engine answers again.
    HelperFuncs::SetUserIdSource(first, [] { return 12345; });
    EXPECT_EQ(HelperFuncs::GetUserId(), 12345);
    {
        engine::Engine second;
        EXPECT_EQ(HelperFuncs::GetUserId(), 0)
            << "a second game's orders must not carry the first one's device id";
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "payment configuration"));
        HelperFuncs::SetUserIdSource(second, [] { return 777; });
        EXPECT_EQ(HelperFuncs::GetUserId(), 777);
    }
    EXPECT_EQ(HelperFuncs::GetUserId(), 12345) << "the second game's source went with it";
    // An empty function takes the source away, which brings back the 0 of an engine without one.
    HelperFuncs::SetUserIdSource(first, {});
    EXPECT_EQ(HelperFuncs::GetUserId(), 0);
}

TEST(HelperFuncsIds, OrderIdsFollowTheGamesWallClock) {
    // A seeded run's wall clock starts at a fixed instant, so its order ids repeat.
    engine::Engine engine(std::make_unique<engine::ManualClock>(1.0 / 60, 1767225600.0));
    const std::string stamp = HelperFuncs::GetTimeStamp();
    std::tm tm{};
    const std::time_t start = 1767225600;
    localtime_r(&start, &tm);
    EXPECT_EQ(stamp, std::to_string((1767225600LL + tm.tm_gmtoff) * 1000));
    // Sixty frames of 1/60 second move the manual clock on by one second, so the stamp grows by
    // 1000 milliseconds.
    engine.RunFrames(60);
    EXPECT_EQ(HelperFuncs::GetTimeStamp(), std::to_string((1767225601LL + tm.tm_gmtoff) * 1000));
}
