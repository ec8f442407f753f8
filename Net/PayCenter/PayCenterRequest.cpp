#include "Net/PayCenter/PayCenterRequest.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>
#include <type_traits>

#include "Engine/Core/Random.h"
#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/Digest.h"
#include "Net/Api/ServerTimeTool.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/PayCenter/PayCenterHttpManager.h"
#include "Util/DebugLog.h"
#include "Util/HelperFuncs.h"

namespace {

constexpr const char* kTimestamp = "timestamp";

std::string Upper(std::string text) {
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement that contains the pattern is
    // not replaced again. The pattern must not be empty, or the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The engine form holds every integer as a 32-bit value; other types have no integer field.
std::optional<int32_t> Int32Field(const PayCenterValue& value) {
    return std::visit(
        [](const auto& v) -> std::optional<int32_t> {
            using T = std::decay_t<decltype(v)>;
            // bool is an integral type in C++ and has to be excluded by name, or true would be
            // sent as 1.
            if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
                return static_cast<int32_t>(v);
            else
                return std::nullopt;
        },
        value);
}

engine::HttpFormField TextField(std::string name, std::string value) {
    engine::HttpFormField field;
    field.name = std::move(name);
    field.value = std::move(value);
    return field;
}

const FunctionDefine* Config() {
    return FunctionDefine::Instance;
}

std::string AppKey() {
    return Config() ? Config()->payCenterAppKey : std::string();
}

std::string AppSecret() {
    return Config() ? Config()->payCenterAppSecret : std::string();
}

// "(UTC+08:00) Beijing" reads as "UTC+08:00"; a name without parentheses stays whole.
std::string InsideParentheses(const std::string& displayName) {
    const size_t open = displayName.find('(');
    // The search starts at the opening parenthesis, so a closing one before it is ignored.
    const size_t close = open == std::string::npos ? open : displayName.find(')', open);
    if (close == std::string::npos)
        return displayName;
    return displayName.substr(open + 1, close - open - 1);
}

std::string LocalZoneDisplayName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long offset = local.tm_gmtoff;
    // The sign is printed separately, so the division works on the absolute offset: -12600 seconds
    // gives 210 minutes and reads "UTC-03:30".
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "(UTC%c%02ld:%02ld) %s", offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60, local.tm_zone ? local.tm_zone : "");
    return text;
}

}  // namespace

// Runs before the subclass constructor body, so these three parameters come first in Params until
// the first signing sorts them.
PayCenterRequest::PayCenterRequest(delegate_OnResult onResult) : OnResult(std::move(onResult)) {
    AddParam("nonce", CreateNoncestr());
    AddParam("app_key", AppKey());
    AddParam("app_user_id", static_cast<int32_t>(HelperFuncs::GetUserId()));
}

const std::string& PayCenterRequest::Timezone() {
    // Worked out once, on the first call; a later change of the device's zone is not picked up.
    static const std::string zone = InsideParentheses(LocalZoneDisplayName());
    return zone;
}

std::string PayCenterRequest::CreateNoncestr() {
    std::string nonce;
    // Draws 16 characters, repeats allowed. The index relies on Range leaving out its upper bound,
    // the size of nonceChars.
    for (int i = 0; i < 16; ++i)
        nonce.push_back(nonceChars[static_cast<size_t>(
            engine::Random::Range(0, static_cast<int>(nonceChars.size())))]);
    return nonce;
}

void PayCenterRequest::AddParam(std::string key, PayCenterValue value) {
    // Appends without looking for an existing key; a value that must be replaced has to be
    // searched for, as AutoTimestampParam does.
    Params.push_back({std::move(key), std::move(value)});
}

void PayCenterRequest::AutoTimestampParam() {
    const int32_t now = ServerTimeTool::ServerTimeSpanSecondsInt32();
    // On a retry the timestamp is already there and is overwritten, as a second entry would be
    // signed and sent as well.
    auto it = std::ranges::find(Params, std::string_view(kTimestamp), &PayCenterParam::key);
    if (it != Params.end())
        it->value = now;
    else
        AddParam(kTimestamp, now);
}

void PayCenterRequest::GenSignature() {
    // Sorting by key makes the signature independent of the order in which parameters were added.
    // Keys compare byte by byte, and equal keys keep their order.
    std::ranges::stable_sort(Params, {}, &PayCenterParam::key);
    std::string base;
    for (const PayCenterParam& p : Params) {
        // Key and value are encoded separately, and every pair ends in "&", the last one too: a=1
        // and b=2 give "YQ==MQ==&Yg==Mg==&", with the secret right behind.
        base += engine::Base64::Encode(p.key);
        base += engine::Base64::Encode(PayCenterValueText(p.value));
        base += '&';
    }
    // The base string holds the secret: it is hashed and dropped, never kept or logged.
    base += AppSecret();
    // Has to come after the timestamp is set and the parameters are final, since a later change to
    // Params would no longer match the signature.
    signature = GetMD5x2(base);
    DebugLog::Log(DebugLog::Tagged(DebugLog::Deposit, "【PayCenterRequest " + api + "】") +
                  " signature=" + signature);
}

std::string PayCenterRequest::GetMD5x2(std::string_view text) {
    return engine::Digest::Md5Hex(text);
}

std::string PayCenterRequest::GetMD5X2(std::string_view text) {
    return Upper(engine::Digest::Md5Hex(text));
}

std::string PayCenterRequest::Hash(std::string_view text) {
    return Upper(engine::Digest::Sha1Hex(text));
}

std::string PayCenterRequest::GenGetParams() {
    AutoTimestampParam();
    GenSignature();
    // The signature leads the query, and the parameters follow in the sorted order GenSignature
    // left. An "&" inside a value would start a new parameter, so "a&b" is sent as "a%26b", while
    // the signature covers the unescaped text.
    std::string query = std::string(SignatureName) + "=" + signature;
    for (const PayCenterParam& p : Params)
        query += "&" + p.key + "=" + ReplaceAll(PayCenterValueText(p.value), "&", "%26");
    return query;
}

void PayCenterRequest::SetFormFields(engine::HttpRequest& request) {
    AutoTimestampParam();
    for (const PayCenterParam& p : Params) {
        if (p.key.empty()) {
            DebugLog::LogError("HttpRequest WWWForm 错误 api=" + api + " error:Key=null");
            continue;
        }
        if (PayCenterValueMissing(p.value)) {
            DebugLog::LogError("HttpRequest WWWForm 错误 api=" + api + " error:Value=null");
            continue;
        }
        // Every type goes into the form as its ordinary text, the same text GenSignature encodes.
        // The fields keep the order Params had before signing sorts them.
        request.form.push_back(TextField(p.key, PayCenterValueText(p.value)));
    }
    GenSignature();
    request.form.push_back(TextField(std::string(SignatureName), signature));
}

std::string PayCenterRequest::GenPostJsonData() {
    AutoTimestampParam();
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    for (const PayCenterParam& p : Params) {
        if (p.key.empty()) {
            DebugLog::LogError("PayCenterRequest GenPostData 错误 api=" + api + " error:Key=null");
            continue;
        }
        nlohmann::ordered_json member;
        if (!PayCenterValueToJson(p.value, member)) {
            DebugLog::LogError("PayCenterRequest GenPostData 错误 api=" + api +
                               " error:Value=null");
            continue;
        }
        // Assigning by key keeps one member per key: a repeated key stays in its first place and
        // takes the last value.
        body[p.key] = std::move(member);
    }
    GenSignature();
    // Added last, so it would replace a parameter of the same name.
    body[std::string(SignatureName)] = signature;
    // Text that is not UTF-8 cannot go out as JSON; the error ends the build.
    return body.dump();
}

std::string PayCenterRequest::GenPostByteData() {
    return GenPostJsonData();
}

// Stricter than SetFormFields: only integers and strings become fields, while bools and
// floating-point values are logged and left out.
std::vector<engine::HttpFormField> PayCenterRequest::GenWWWForm() {
    AutoTimestampParam();
    std::vector<engine::HttpFormField> form;
    for (const PayCenterParam& p : Params) {
        if (p.key.empty()) {
            DebugLog::LogError("HttpRequest WWWForm 错误 api=" + api + " error:Key=null");
            continue;
        }
        if (PayCenterValueMissing(p.value)) {
            DebugLog::LogError("HttpRequest WWWForm 错误 api=" + api + " error:Value=null");
            continue;
        }
        if (const auto asInt = Int32Field(p.value)) {
            form.push_back(TextField(p.key, std::to_string(*asInt)));
        } else if (std::holds_alternative<std::string>(p.value)) {
            form.push_back(TextField(p.key, std::get<std::string>(p.value)));
        } else {
            DebugLog::LogError("PayCenterRequest Wrong WWWForm Field key=" + p.key);
        }
    }
    GenSignature();
    form.push_back(TextField(std::string(SignatureName), signature));
    return form;
}

void PayCenterRequest::Post() {
    // Gives null instead of throwing when no shared_ptr owns the request; the transport logs that
    // case and sends nothing.
    PayCenterHttpManager::Post(weak_from_this().lock());
}

void PayCenterRequest::Get() {
    // Set before the hand-over, because the transport reads it when it builds each attempt.
    isGet = true;
    PayCenterHttpManager::Post(weak_from_this().lock());
}
