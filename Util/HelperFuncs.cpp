/*
 * Collects static helpers for typed-text checks, money and time text, ids, Base64 and zlib
 * packing, and animators. Money text starts in Fixed, which rounds, and mostly passes through
 * TrimCents, which drops empty cents, before the currency formatters add a sign. Time stamps and
 * order dates both come from UtcMillis, so they follow the game's clock while an engine runs. The
 * user id source is kept per engine and has to be set with SetUserIdSource before GetUserId can
 * return a real id.
 */
#include "Util/HelperFuncs.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Transform.h"
#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/Zlib.h"
#include "Engine/Platform/Platform.h"
#include "Engine/UI/Animator.h"
#include "Engine/UI/Canvas.h"
#include "Util/CultureConverter.h"
#include "Util/DebugLog.h"
#include "Util/RandomCenter.h"

namespace {

std::string Pad2(long long v) {
    // Longer values pass unchanged, so 125 stays "125".
    std::string s = std::to_string(v);
    if (s.size() < 2)
        s.insert(0, 2 - s.size(), '0');
    return s;
}

// Adds one unit in the last place of a sign-and-digits text, carrying over the point.
void RoundUpMagnitude(std::string& t) {
    // Walks from the last digit: each 9 becomes 0 and carries on, and the first other digit takes
    // the carry. "1.99" turns into "2.00".
    for (size_t i = t.size(); i-- > 0;) {
        if (t[i] == '.')
            continue;
        if (t[i] == '-')
            break;
        if (t[i] != '9') {
            ++t[i];
            return;
        }
        t[i] = '0';
    }
    // Reached only when every digit was a 9. "-9.9" is "-0.0" by now and gets its 1 after the
    // sign, giving "-10.0".
    t.insert(t[0] == '-' ? 1 : 0, 1, '1');
}

// Fixed-point text that rounds a midpoint away from zero, as the en-US money format does
// (1.125 -> "1.13", 0.25 -> "0.3"). printf would round an exact binary half to even, so the
// choice is made on the double's exact decimal expansion: every finite double has at most 1074
// fractional digits, and the digit after the last one kept decides.
std::string Fixed(double v, int decimals) {
    constexpr int kExactDigits = 1074;
    // The widest finite double takes a sign, 309 whole digits, the point and 1074 decimals, 1385
    // characters in all, so it fits.
    std::array<char, 1500> buf{};
    const auto [end, ec] = std::isfinite(v) ? std::to_chars(buf.data(), buf.data() + buf.size(), v,
                                                            std::chars_format::fixed, kExactDigits)
                                            : std::to_chars(buf.data(), buf.data() + buf.size(), v);
    std::string t(buf.data(), ec == std::errc() ? end : buf.data());
    const size_t dot = t.find('.');
    // Infinity and NaN are written without a point and leave here, before any digit is looked up.
    if (dot == std::string::npos)
        return t;
    // For 1.125 with two decimals, dot is 1 and cut is 4. The digit there is 5, so the kept "1.12"
    // is raised to "1.13". decimals has to stay below 1074 for that digit to exist.
    const size_t cut = dot + 1 + static_cast<size_t>(decimals);
    const bool up = t[cut] >= '5';
    // With no decimals wanted, the point goes too.
    t.resize(decimals > 0 ? cut : dot);
    if (up)
        RoundUpMagnitude(t);
    return t;
}

// The shortest text that reads back as the same value ("5", "5.5").
std::string PlainNumber(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : Fixed(v, 2);
}

// Made for text with two decimals: "5.00" becomes "5", "5.50" becomes "5.5", and "5.25" or "5.05"
// stay as they are.
std::string TrimCents(const std::string& t) {
    const size_t dot = t.find('.');
    if (dot == std::string::npos || t.size() < dot + 3)
        return t;
    const std::string whole = t.substr(0, dot);
    const char d1 = t[dot + 1];
    const char d2 = t[dot + 2];
    if (d1 == '0' && d2 == '0')
        return whole;
    if (d2 == '0')
        return whole + "." + d1;
    return t;
}

bool IsLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

// Null covers a missing transform, a missing animator and a disabled one, so callers need a single
// test.
engine::Animator* UsableAnimator(engine::Transform* t) {
    if (!t)
        return nullptr;
    auto* a = t->gameObject()->GetComponent<engine::Animator>();
    return a && a->enabled() ? a : nullptr;
}

// Unix milliseconds of the game's wall clock (so a replayed run makes the same ids), or of the
// system when no game runs.
long long UtcMillis() {
    if (auto* engine = engine::Engine::TryCurrent())
        return static_cast<long long>(std::llround(engine->clock().WallNow() * 1000));
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::tm LocalNow() {
    const std::time_t now = static_cast<std::time_t>(UtcMillis() / 1000);
    std::tm tm{};
    // Besides the date fields this fills tm_gmtoff, the offset from UTC that GetTimeStamp relies
    // on.
    localtime_r(&now, &tm);
    return tm;
}

}  // namespace

const std::vector<unsigned char>& HelperFuncs::InvalidFilePathNameChars() {
    // Built once, on the first call, and shared by later ones: four marks, the 32 control codes
    // and five path marks.
    static const std::vector<unsigned char> chars = [] {
        std::vector<unsigned char> c = {'"', '<', '>', '|'};
        for (unsigned char i = 0; i < 32; ++i)
            c.push_back(i);
        for (unsigned char x : {':', '*', '?', '\\', '/'})
            c.push_back(x);
        return c;
    }();
    return chars;
}

const std::vector<char32_t>& HelperFuncs::InvalidCustomChars() {
    static const std::vector<char32_t> chars = {
        ' ', '\r', '\n', '\'', '"', '~', '`', '!', '@',       '#',      '$', '%',
        '^', '&',  '*',  '(',  ')', '+', '=', '>', '<',       '|',      '{', '}',
        '/', '\\', ':',  ';',  ',', '?', ',', '.', U'\u3002', U'\uFF0C'};
    return chars;
}

// Wants a non-empty part of letters, digits, '-', '_' and '.' before the first '@', then two or
// three domain labels. The second label has 2 or 3 lower-case letters and the third exactly 2, so
// an ending of "co.uk" passes while "info" fails. A second '@' lands in the domain and is refused
// there.
bool HelperFuncs::mailReg(std::string_view text) {
    const size_t at = text.find('@');
    if (at == 0 || at == std::string_view::npos)
        return false;
    for (char c : text.substr(0, at))
        if (!IsLetter(static_cast<unsigned char>(c)) && !IsDigit(static_cast<unsigned char>(c)) &&
            c != '-' && c != '_' && c != '.')
            return false;
    std::vector<std::string_view> labels;
    std::string_view domain = text.substr(at + 1);
    // Empty labels are kept, so two dots in a row give a label that fails the length checks below.
    for (size_t dot; (dot = domain.find('.')) != std::string_view::npos;) {
        labels.push_back(domain.substr(0, dot));
        domain.remove_prefix(dot + 1);
    }
    labels.push_back(domain);
    auto lowerLetters = [](std::string_view label, size_t min, size_t max) {
        if (label.size() < min || label.size() > max)
            return false;
        return std::all_of(label.begin(), label.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    };
    if (labels.size() < 2 || labels.size() > 3 || labels[0].empty())
        return false;
    for (char c : labels[0])
        if (!(c >= 'a' && c <= 'z') && !IsDigit(static_cast<unsigned char>(c)))
            return false;
    return lowerLetters(labels[1], 2, 3) && (labels.size() == 2 || lowerLetters(labels[2], 2, 2));
}

namespace {

// GetUserId's source in one engine, so a second engine's purchases never carry the first one's
// device id.
struct UserIdSource {
    explicit UserIdSource(engine::Engine&) {}
    std::function<int()> read;
};

}  // namespace

// Replaces the source set earlier for this engine. An empty function puts GetUserId back to its
// warning and 0.
void HelperFuncs::SetUserIdSource(engine::Engine& engine, std::function<int()> source) {
    engine.GetService<UserIdSource>().read = std::move(source);
}

int HelperFuncs::GetUserId() {
    engine::Engine* engine = engine::Engine::TryCurrent();
    const std::function<int()>* read = engine ? &engine->GetService<UserIdSource>().read : nullptr;
    // Two cases end here: no engine is running, or its source was never set. Calling an empty
    // std::function would throw.
    if (!read || !*read) {
        engine::Log::Warning("GetUserId: the payment configuration is not in the scene");
        return 0;
    }
    return (*read)();
}

std::string HelperFuncs::GetTimeStamp() {
    const long long utcMs = UtcMillis();
    const std::tm tm = LocalNow();
    // Shifts the UTC count by the local offset, so the result reads as local time: two hours ahead
    // of UTC adds 7200000. It is therefore not a plain Unix time.
    const long long localMs = utcMs + static_cast<long long>(tm.tm_gmtoff) * 1000;
    return std::to_string(localMs);
}

std::string HelperFuncs::GenerateOrderId(int userId) {
    const std::tm tm = LocalNow();
    // tm_year counts from 1900 and tm_mon from 0. Nothing is padded, so the seventh of March ends
    // in "-3-7".
    const std::string date = std::to_string(tm.tm_year + 1900) + "-" +
                             std::to_string(tm.tm_mon + 1) + "-" + std::to_string(tm.tm_mday);
    // Both bounds have six digits, so this part keeps a fixed width.
    const int draw = RandomCenter::Instance().GetIntRange(100000, 999999);
    return date + "-" + GetTimeStamp() + "-" + std::to_string(draw) + "-" + std::to_string(userId);
}

// Each character is drawn independently, so characters can repeat within an id. A count of 0 or
// less gives an empty text.
std::string HelperFuncs::CreateRandomIds(int count) {
    std::string ids;
    for (int i = 0; i < count; ++i)
        ids += DistinctIdTable[engine::Random::Range(0, static_cast<int>(DistinctIdTable.size()))];
    return ids;
}

std::string HelperFuncs::StringToBase64String(std::string_view source) {
    return engine::Base64::Encode(source);
}

std::optional<std::string> HelperFuncs::Base64StringToString(std::string_view str) {
    auto bytes = engine::Base64::Decode(str);
    if (!bytes)
        engine::Log::Warning("Base64StringToString: the text is not Base64");
    return bytes;
}

std::optional<std::vector<int>> HelperFuncs::Base64StringToInt32s(std::string_view str) {
    auto bytes = engine::Base64::Decode(str);
    if (!bytes) {
        engine::Log::Warning("Base64StringToInt32s: the text is not Base64");
        return std::nullopt;
    }
    std::vector<int> values;
    values.reserve(bytes->size());
    // The cast keeps high bytes positive where char is signed: 0xFF becomes 255 instead of -1.
    for (char c : *bytes)
        values.push_back(static_cast<unsigned char>(c));
    return values;
}

std::string HelperFuncs::ZipCompress(std::string_view text) {
    // Empty text stays empty here and in ZipDecompress, so it survives the round trip without a
    // compressed header.
    if (text.empty())
        return {};
    const std::string compressed = engine::Zlib::Compress(text);
    DebugLog::Log("ZipCompress compressedData.Length = " + std::to_string(compressed.size()));
    return engine::Base64::Encode(compressed);
}

std::string HelperFuncs::ZipDecompress(std::string_view base64Text) {
    if (base64Text.empty())
        return {};
    // Text that is not Base64 throws here, unlike in Base64StringToString, which warns and returns
    // nullopt.
    return engine::Zlib::Decompress(engine::Base64::DecodeOrThrow(base64Text));
}

std::string HelperFuncs::AutoDoubleCash(double cash) {
    // Cuts to four decimals, then rounds up to a whole cent. 1.231 becomes 12310, 123.1, 124 and
    // finally 1.24, while 1.23001 loses its last digit in the cut and stays 1.23.
    const double v = std::ceil(std::floor(cash * 10000) / 100) / 100;
    return TrimCents(Fixed(v, 2));
}

// Rounds to the nearest cent where AutoDoubleCash rounds up: 1.231 gives "1.23" here and "1.24"
// there.
std::string HelperFuncs::AutoDoubleCash45(double cash) {
    return TrimCents(Fixed(cash, 2));
}

std::string HelperFuncs::AutoDoubleCashEx(double cash) {
    // Whole amounts show no decimals and others show one: 5 gives "5", 5.25 gives "5.3".
    return Fixed(cash, cash != std::trunc(cash) ? 1 : 0);
}

std::string HelperFuncs::AutoDoubleCash(double cash, double minerror) {
    const std::string t = Fixed(cash, 1);
    const size_t dot = t.find('.');
    // The tenths digit is compared as a number from 0 to 9, not as a fraction. With minerror 3,
    // 5.2 shows as "5" and 5.3 stays "5.3".
    if (dot != std::string::npos && CultureConverter::ToDouble(t.substr(dot + 1)) < minerror)
        return t.substr(0, dot);
    return t;
}

// Goes through the text form so that the number matches what AutoDoubleCash displays.
double HelperFuncs::DoubleCashUp(double cash) {
    return CultureConverter::ToDouble(AutoDoubleCash(cash));
}

std::string HelperFuncs::CurrencyToStringStart0(int type, double value) {
    if (type == 0)
        return "$" + AutoDoubleCash(value);
    // The cast drops the fraction, so 12.9 shows as "12%"; the value has to fit an int.
    if (type == 2)
        return std::to_string(static_cast<int>(value)) + "%";
    return PlainNumber(value);
}

// Same output as CurrencyToStringStart0 with the type codes one higher: 1 for money and 3 for
// percent.
std::string HelperFuncs::CurrencyToStringStart1(int type, double value) {
    if (type == 1)
        return "$" + AutoDoubleCash(value);
    if (type == 3)
        return std::to_string(static_cast<int>(value)) + "%";
    return PlainNumber(value);
}

std::string HelperFuncs::NumberToDotNumber(int number) {
    std::string s = std::to_string(number);
    if (number >= 1000 || number <= -1000)
        s.insert(s.size() - 3, ",");
    return s;
}

// This and the filters below judge one character by itself and know ASCII letters and digits only.
// They do not check position, so IsPhoneNumberChar takes a '+' anywhere.
bool HelperFuncs::IsNumberChar(char32_t c) {
    return IsDigit(c);
}
bool HelperFuncs::IsEnNameChar(char32_t c) {
    return IsLetter(c);
}
bool HelperFuncs::IsCountryCodeChar(char32_t c) {
    return IsLetter(c);
}
bool HelperFuncs::IsLetterNumberChar(char32_t c) {
    return IsLetter(c) || IsDigit(c);
}
bool HelperFuncs::IsAccountChar(char32_t c) {
    return IsLetter(c) || IsDigit(c);
}
bool HelperFuncs::IsPhoneNumberChar(char32_t c) {
    return IsDigit(c) || c == '+';
}
bool HelperFuncs::IsCardNumberChar(char32_t c) {
    return IsDigit(c) || c == ' ';
}
bool HelperFuncs::IsCardDateChar(char32_t c) {
    return IsDigit(c) || c == '/';
}
bool HelperFuncs::IsCreditDateChar(char32_t c) {
    return IsDigit(c) || c == '/';
}
bool HelperFuncs::IsStateChar(char32_t c) {
    return IsLetter(c) || c == ' ';
}
bool HelperFuncs::IsCityChar(char32_t c) {
    return IsLetter(c) || c == ' ';
}
bool HelperFuncs::IsEmailChar(char32_t c) {
    return IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '@' || c == '_';
}
bool HelperFuncs::IsLetterNameChar(char32_t c) {
    return IsLetter(c) || IsDigit(c) || c == ' ' || c == '.' || c == '_';
}

// text is what has been entered so far: digits always pass, while '.' and '$' pass once each.
// After "12.5" another point is refused.
bool HelperFuncs::IsCashChar(std::string_view text, char32_t addedChar) {
    if (IsDigit(addedChar))
        return true;
    if (addedChar == '.')
        return text.find('.') == std::string_view::npos;
    if (addedChar == '$')
        return text.find('$') == std::string_view::npos;
    return false;
}

bool HelperFuncs::IsCashCharNoMark(std::string_view text, char32_t addedChar) {
    if (IsDigit(addedChar))
        return true;
    return addedChar == '.' && text.find('.') == std::string_view::npos;
}

bool HelperFuncs::IsValidChar(char32_t addedChar) {
    // The byte list can only match codes below 256. Without this test the cast would cut U+013A
    // down to 0x3A and refuse it as ':'.
    if (addedChar < 256) {
        const auto& bytes = InvalidFilePathNameChars();
        if (std::find(bytes.begin(), bytes.end(), static_cast<unsigned char>(addedChar)) !=
            bytes.end())
            return false;
    }
    const auto& custom = InvalidCustomChars();
    return std::find(custom.begin(), custom.end(), addedChar) == custom.end();
}

bool HelperFuncs::IsChineseLetter(int code) {
    // Covers the main CJK Unified Ideographs block; characters in the extension blocks give false.
    return code >= 0x4E00 && code <= 0x9FFF;
}

bool HelperFuncs::IsEmailString(const std::optional<std::string>& email) {
    if (!email)
        return false;
    // mailReg takes capitals before the '@' but not after it, so a lowered copy is checked.
    std::string lower = *email;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return mailReg(lower);
}

std::string HelperFuncs::SecondsToTimeString(int sec) {
    // Minutes are not carried into hours: 3725 seconds give "62:05".
    return Pad2(sec / 60) + ":" + Pad2(sec % 60);
}

std::string HelperFuncs::TimeSpanToIn24Hour(float ltime) {
    // Hours run past 24 instead of wrapping: 90061 seconds give "25:01:01".
    const auto h = static_cast<long long>(std::floor(ltime / 3600.0f));
    const auto m = static_cast<long long>(std::floor(std::fmod(ltime, 3600.0f) / 60.0f));
    const auto s = static_cast<long long>(std::floor(std::fmod(ltime, 60.0f)));
    return Pad2(h) + ":" + Pad2(m) + ":" + Pad2(s);
}

std::string HelperFuncs::TimeSpanToDate(float ltime) {
    // From two days on only whole days show, so 200000 seconds give "2 Days".
    if (ltime >= 172800) {
        const auto d = static_cast<long long>(std::floor(ltime / 86400.0f));
        return std::to_string(d) + " Days";
    }
    // Between one and two days the hours beyond the first day are added: 90000 gives "1Day1h" and
    // 88000, with no full hour over, "1 Day". Exactly 86400 falls through and shows "24:00:00".
    if (ltime > 86400) {
        const auto h = static_cast<long long>(std::floor(ltime / 3600.0f)) - 24;
        return h < 1 ? "1 Day" : "1Day" + std::to_string(h) + "h";
    }
    return TimeSpanToIn24Hour(ltime);
}

std::string HelperFuncs::TimeSpanToFullDate(float ltime) {
    const auto days = static_cast<long long>(std::floor(ltime / 86400.0f));
    if (days < 1)
        return TimeSpanToIn24Hour(ltime);
    // Leaves less than a day for the clock part: 90061 seconds give one day and 3661 over, shown
    // as "1d:01:01:01".
    const float rest = ltime - static_cast<float>(days) * 86400.0f;
    return std::to_string(days) + "d:" + TimeSpanToIn24Hour(rest);
}

int HelperFuncs::GetDayBySeconds(int64_t seconds) {
    return static_cast<int>(seconds / day_sec);
}

int HelperFuncs::GetDayInterval(int64_t seconds1, int64_t seconds2) {
    return std::abs(GetDayBySeconds(seconds1) - GetDayBySeconds(seconds2));
}

// Compares day numbers, not elapsed time: two moments one second apart differ if a multiple of
// day_sec falls between them. No time zone is applied.
bool HelperFuncs::IsSameDay(int64_t seconds1, int64_t seconds2) {
    return GetDayInterval(seconds1, seconds2) == 0;
}

void HelperFuncs::ShowNotification(std::string_view str) {
    std::string line = "<color=yellow>ShowNotification = ";
    line.append(str).append("</color>");
    engine::Log::Info(line);
}

bool HelperFuncs::IsFloatEquals(float f1, float f2) {
    // The tolerance is absolute, whatever the size of the values, and the limit itself counts as
    // equal. NaN never equals anything here.
    return std::fabs(f1 - f2) <= IsFloatEqualsDifference;
}
bool HelperFuncs::IsFloatEquals_xx(float f1, float f2) {
    return IsFloatEquals(f1, f2);
}
bool HelperFuncs::IsFloatEquals_xxx(float f1, float f2) {
    return std::fabs(f1 - f2) <= 0.001f;
}
bool HelperFuncs::IsFloatZero(float f1) {
    return std::fabs(f1) <= IsFloatEqualsDifference;
}
bool HelperFuncs::IsVector3Equals(engine::Vector3 a, engine::Vector3 b) {
    return IsFloatEquals(a.x, b.x) && IsFloatEquals(a.y, b.y) && IsFloatEquals(a.z, b.z);
}
bool HelperFuncs::IsVector3Zero(engine::Vector3 v) {
    return IsFloatZero(v.x) && IsFloatZero(v.y) && IsFloatZero(v.z);
}

std::string HelperFuncs::GetFileStreamingAssetsPath(std::string_view filename) {
    const std::string& platform = engine::Platform::Current().platformName;
    const std::string tail = streamingAssetsPath + "/" + std::string(filename);
    if (platform == "Android")
        return tail;
    if (platform == "iOS")
        return "file://" + tail;
    return "file:///" + tail;
}

std::string HelperFuncs::FixLocalPhotoPath(std::string_view path) {
    const std::string& platform = engine::Platform::Current().platformName;
    if (platform == "Android" || platform == "iOS")
        return "file://" + std::string(path);
    return std::string(path);
}

engine::Transform* HelperFuncs::GetRootParent(engine::Transform* transform) {
    return transform ? transform->root() : nullptr;
}

// The search begins at the parent, so a canvas on the given transform itself is not returned. Null
// comes back for a null transform or when no ancestor has a canvas.
engine::Transform* HelperFuncs::GetParentCanvasScaler(engine::Transform* transform) {
    // The engine's canvas does its own scaling and ray casting, so it stands for both.
    for (auto* t = transform ? transform->parent() : nullptr; t; t = t->parent())
        if (t->gameObject()->GetComponent<engine::Canvas>())
            return t;
    return nullptr;
}

engine::Transform* HelperFuncs::GetParentGraphicRaycaster(engine::Transform* transform) {
    return GetParentCanvasScaler(transform);
}

void HelperFuncs::PlayAnimatorAnimation(engine::Transform* children, const std::string& aniName) {
    if (auto* a = UsableAnimator(children))
        a->Play(aniName);
    else
        engine::Log::Warning("PlayAnimatorAnimation Animator Is Can Not Use");
}

void HelperFuncs::PlayAnimatorByTigger(engine::Transform* children,
                                       const std::string& tiggerParam) {
    // The engine's animator has no trigger parameters: a trigger starts the clip of its name.
    if (auto* a = UsableAnimator(children)) {
        // A name without a clip is skipped silently; PlayAnimatorAnimation passes its name on
        // unchecked.
        if (a->clips.count(tiggerParam))
            a->Play(tiggerParam);
    } else {
        engine::Log::Warning("PlayAnimatorByTigger Animator Is Can Not Use");
    }
}

float HelperFuncs::GetAnimationLength(engine::Transform* children,
                                      const std::string& animationName) {
    auto* a = UsableAnimator(children);
    if (!a) {
        engine::Log::Warning("GetAnimationLength Animator Is Can Not Use");
        return 0;
    }
    auto it = a->clips.find(animationName);
    // An unknown clip gives 0 without a warning, the same value as an unusable animator.
    return it == a->clips.end() ? 0 : it->second;
}

bool HelperFuncs::CheckAnimatorPlayClipByName(engine::Transform* children,
                                              const std::string& aniName) {
    auto* a = UsableAnimator(children);
    if (!a) {
        engine::Log::Warning("CheckAnimatorPlayClipByName Animator Is Can Not Use");
        return false;
    }
    // Both must hold, so a clip that is still current but no longer playing gives false.
    return a->IsPlaying() && a->currentClip() == aniName;
}
