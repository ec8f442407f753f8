#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Math.h"

namespace engine {
class Engine;
class Transform;
}  // namespace engine

// Shared helpers of the network and payment code: ids and order numbers, Base64, money and
// number text, the character checks of the input fields, time text and float comparisons.
class HelperFuncs {
  public:
    static constexpr float IsFloatEqualsDifference = 0.01f;
    static constexpr float PI2 = 6.2831855f;
    static constexpr std::string_view DistinctIdTable = "0123456789abcdefghijklmnopqrstuvwxyz";
    static constexpr int hour_sec = 3600;
    static constexpr int day_sec = 86400;

    static const std::vector<unsigned char>& InvalidFilePathNameChars();
    // Code points.
    static const std::vector<char32_t>& InvalidCustomChars();
    // The address pattern "^([0-9A-Za-z\-_\.]+)@([0-9a-z]+\.[a-z]{2,3}(\.[a-z]{2})?)$",
    // matched by hand (the standard regex trips the compiler's checks in sanitized builds).
    static bool mailReg(std::string_view text);
    static constexpr char emailString1[] = {'@'};

    // Identifiers and order numbers. The id is the current engine's (0 when none is set).
    static int GetUserId();
    // Where GetUserId reads the id in one engine: the payment configuration sits in the layer
    // above this library, so it sets its source here when it wakes and clears it (an empty
    // function) when it goes.
    static void SetUserIdSource(engine::Engine& engine, std::function<int()> source);
    static std::string GetTimeStamp();
    static std::string GenerateOrderId(int userId);
    static std::string CreateRandomIds(int count);

    // Base64. The decoders give nothing for text that is not Base64.
    static std::string StringToBase64String(std::string_view source);
    static std::optional<std::string> Base64StringToString(std::string_view str);
    static std::optional<std::vector<int>> Base64StringToInt32s(std::string_view str);

    // zlib streams carried as Base64; the empty text stays empty. ZipDecompress raises
    // engine::CryptoError for text that is not Base64 or not a zlib stream, and for a stream
    // that inflates past the engine's cap.
    static std::string ZipCompress(std::string_view text);
    static std::string ZipDecompress(std::string_view base64Text);

    // Money and number text.
    static std::string AutoDoubleCash(double cash);
    static std::string AutoDoubleCash45(double cash);
    static std::string AutoDoubleCashEx(double cash);
    static std::string AutoDoubleCash(double cash, double minerror);
    static double DoubleCashUp(double cash);
    static std::string CurrencyToStringStart0(int type, double value);
    static std::string CurrencyToStringStart1(int type, double value);
    static std::string NumberToDotNumber(int number);

    // Character checks: the character just typed (a code point).
    static bool IsNumberChar(char32_t c);
    static bool IsEnNameChar(char32_t c);
    static bool IsCountryCodeChar(char32_t c);
    static bool IsLetterNumberChar(char32_t c);
    static bool IsAccountChar(char32_t c);
    static bool IsPhoneNumberChar(char32_t c);
    static bool IsCardNumberChar(char32_t c);
    static bool IsCardDateChar(char32_t c);
    static bool IsCreditDateChar(char32_t c);
    static bool IsStateChar(char32_t c);
    static bool IsCityChar(char32_t c);
    static bool IsEmailChar(char32_t c);
    static bool IsLetterNameChar(char32_t c);
    static bool IsCashChar(std::string_view text, char32_t addedChar);
    static bool IsCashCharNoMark(std::string_view text, char32_t addedChar);
    static bool IsValidChar(char32_t addedChar);
    static bool IsChineseLetter(int code);
    // False for an absent address.
    static bool IsEmailString(const std::optional<std::string>& email);

    // Time and day text.
    static std::string SecondsToTimeString(int sec);
    static std::string TimeSpanToIn24Hour(float ltime);
    static std::string TimeSpanToDate(float ltime);
    static std::string TimeSpanToFullDate(float ltime);
    static int GetDayBySeconds(int64_t seconds);
    static int GetDayInterval(int64_t seconds1, int64_t seconds2);
    static bool IsSameDay(int64_t seconds1, int64_t seconds2);

    // Other.
    static void ShowNotification(std::string_view str);
    static bool IsFloatEquals(float f1, float f2);
    static bool IsFloatEquals_xx(float f1, float f2);
    static bool IsFloatEquals_xxx(float f1, float f2);
    static bool IsFloatZero(float f1);
    static bool IsVector3Equals(engine::Vector3 a, engine::Vector3 b);
    static bool IsVector3Zero(engine::Vector3 v);
    static std::string GetFileStreamingAssetsPath(std::string_view filename);
    static std::string FixLocalPhotoPath(std::string_view path);
    static engine::Transform* GetRootParent(engine::Transform* transform);
    static engine::Transform* GetParentCanvasScaler(engine::Transform* transform);
    static engine::Transform* GetParentGraphicRaycaster(engine::Transform* transform);
    static void PlayAnimatorAnimation(engine::Transform* children, const std::string& aniName);
    static void PlayAnimatorByTigger(engine::Transform* children, const std::string& tiggerParam);
    static float GetAnimationLength(engine::Transform* children, const std::string& animationName);
    static bool CheckAnimatorPlayClipByName(engine::Transform* children,
                                            const std::string& aniName);

    // Where the read-only assets of the application lie (a setting of the runner).
    static inline std::string streamingAssetsPath = "assets";
};
