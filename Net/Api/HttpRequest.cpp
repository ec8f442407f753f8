/*
 * Turns a request's parameter list into what is sent: a query for GET, form fields or a JSON body
 * for POST. Each builder puts the timestamp in place before it signs, because the signature covers
 * the timestamp. Signing sorts the shared Params in place and leaves its result in signatured,
 * which the builder then adds. An encrypted body gets a second signature, made over its envelope.
 * Post and Get pass the request to ApiHttpManager as a shared pointer.
 */
#include "Net/Api/HttpRequest.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "Engine/Crypto/Digest.h"
#include "Engine/Platform/Platform.h"
#include "Net/Api/ApiHttpManager.h"
#include "Net/Api/ApiSettings.h"
#include "Net/Api/ServerTimeTool.h"
#include "Util/DebugLog.h"

namespace {

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would match at every position and
// the loop would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string EscapeAmpersands(const std::string& text) {
    return ReplaceAll(text, "&", "%26");
}

// An offset of 19800 seconds gives 5 and one of -12600 gives -3, so the part of an hour is lost.
int WholeHoursFromUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int>(local.tm_gmtoff / 3600);  // truncates toward zero
}

}  // namespace

std::string Param::Text() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<V, std::string>)
                return v;
            else
                return std::to_string(+v);
        },
        value);
}

HttpRequest::HttpRequest(delegate_OnResult onResult) : OnResult(std::move(onResult)) {}

// Worked out on the first call and kept for the life of the process; a later change of zone or
// daylight saving time does not show.
const std::string& HttpRequest::Timezone() {
    static const std::string zone = [] {
        std::string text = std::to_string(WholeHoursFromUtc());
        DebugLog::Orange("本地时区 => UTC：" + text);
        return text;
    }();
    return zone;
}

// Appends without looking for an equal key. Of two equal keys, FindParam gives the one that stands
// first.
void HttpRequest::AddParam(std::string key, ParamValue value) {
    Params.push_back({std::move(key), std::move(value)});
}

void HttpRequest::AddLoginParams(const std::string& distinct_id) {
    AddParam("timezone", Timezone());
    AddParam("language", engine::Platform::Current().systemLanguage);
    AddParam("distinct_id", distinct_id);
}

void HttpRequest::UseGZipCompress() {
    zip = true;
    AddParam("gz_compress", 1);
}

void HttpRequest::UseEncrypt() {
    isEncrypt = true;
    useRawData = true;
}

void HttpRequest::AddFile(std::string bytes) {
    fileData = std::move(bytes);
}

// Clearing the flag makes AutoTimestampParam leave this value alone; otherwise it would be
// replaced by the server time when the request is built.
void HttpRequest::SetNotUpdateTimestamp(int32_t timestamp) {
    updateTimestamp = false;
    AddParam("timestamp", timestamp);
}

// The result points into Params. Don't keep it across AddParam or GenSignature, which can move the
// elements.
Param* HttpRequest::FindParam(std::string_view key) {
    auto it =
        std::find_if(Params.begin(), Params.end(), [key](const Param& p) { return p.key == key; });
    return it == Params.end() ? nullptr : &*it;
}

const Param* HttpRequest::FindParam(std::string_view key) const {
    return const_cast<HttpRequest*>(this)->FindParam(key);
}

// Refreshes an existing stamp instead of adding a second one, so a request can be built again for
// another send. Must run before GenSignature, or the signature would cover the old time.
void HttpRequest::AutoTimestampParam() {
    if (Param* stamp = FindParam("timestamp")) {
        if (updateTimestamp)
            stamp->value = ServerTimeTool::ServerTimeSpanSecondsInt32();
        return;
    }
    AddParam("timestamp", ServerTimeTool::ServerTimeSpanSecondsInt32());
}

// Signs the parameters in key order, whatever order they were added in. With uid=7, lang=en and
// the key K, the signed text is "lang=en&uid=7K": the key follows the last value without a
// separator. Params stays sorted afterwards.
void HttpRequest::GenSignature() {
    // Every key of this client is lower-case ASCII and "_", where the culture's order is the
    // bytes' order; a stable sort keeps equal keys as they were added.
    std::stable_sort(Params.begin(), Params.end(),
                     [](const Param& a, const Param& b) { return a.key < b.key; });
    std::string base;
    for (const Param& p : Params) {
        // A "file" parameter stays out of the signed text.
        if (p.key == "file")
            continue;
        if (!base.empty())
            base += '&';
        const std::string text = p.Text();
        base +=
            p.key + "=" +
            (isGet && p.key.find("picture") != std::string::npos ? EscapeAmpersands(text) : text);
    }
    signature = base + ApiSettings::AuthKey();
    signatured = engine::Digest::Sha1Hex(signature);
    if (needLog > 0)
        DebugLog::Log(DebugLog::Tagged(DebugLog::HttpRequest, "【Request " + api + "】"));
}

// The envelope must hold "encrypted" as a string and "timestamp", or the JSON access throws. The
// timestamp is signed as JSON writes it, so a number has no quotes.
std::string HttpRequest::GenEncryptSignature(const Json& envelope) {
    const std::string encrypted = envelope.at("encrypted").get<std::string>();
    const std::string timestamp = envelope.at("timestamp").dump();
    encryptSignature =
        "encrypted=" + encrypted + "&timestamp=" + timestamp + ApiSettings::AuthKey();
    encryptSignatured = engine::Digest::Sha1Hex(encryptSignature);
    if (needLog > 0)
        DebugLog::Log(std::string(DebugLog::HttpRequest) + "【Request " + api +
                      "】EncryptSignature");
    return encryptSignatured;
}

// Reads the stamp without adding one; when there is none, the current server time stands in. Text
// is read as a decimal number up to its first other character: "12ab" gives 12 and "ab" gives 0.
int32_t HttpRequest::GetParamTimeStamp() const {
    const Param* stamp = FindParam("timestamp");
    if (!stamp)
        return ServerTimeTool::ServerTimeSpanSecondsInt32();
    return std::visit(
        [](const auto& v) -> int32_t {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return 0;
            else if constexpr (std::is_same_v<V, std::string>)
                return static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 10));
            else
                return static_cast<int32_t>(v);
        },
        stamp->value);
}

// The query is put together after signing, so its parameters come out in sorted order behind the
// signature. An "&" inside a value is sent as "%26", or it would start a new parameter.
std::string HttpRequest::GenGetParams() {
    AutoTimestampParam();
    GenSignature();
    std::string query = std::string(SignatureName) + "=" + signatured;
    for (const Param& p : Params)
        query += "&" + p.key + "=" + EscapeAmpersands(p.Text());
    return query;
}

// The fields are collected before GenSignature sorts Params, so a first build keeps them in the
// order they were added. The signature can only be added last, once it has been computed. The file
// bytes come from fileData, not from Params, and so are not signed.
std::vector<engine::HttpFormField> HttpRequest::SetFormFields() {
    AutoTimestampParam();
    std::vector<engine::HttpFormField> form;
    for (const Param& p : Params) {
        if (p.key.empty()) {
            DebugLog::LogError("HttpRequest WWWForm 错误 api=" + api + " error:Key=null");
            continue;
        }
        if (p.Missing()) {
            DebugLog::LogError("HttpRequest WWWForm 错误 api=" + api + " error:Value=null");
            continue;
        }
        form.push_back({p.key, p.Text(), false, {}, {}});
    }
    if (fileData)
        form.push_back({"file", *fileData, true, "file", "application/octet-stream"});
    GenSignature();
    form.push_back({std::string(SignatureName), signatured, false, {}, {}});
    return form;
}

std::vector<engine::HttpFormField> HttpRequest::GenWWWForm() {
    std::vector<engine::HttpFormField> form = SetFormFields();
    for (engine::HttpFormField& field : form) {
        const Param* p = FindParam(field.name);
        // Fields with no parameter behind them, such as the signature, keep their text, as do
        // binary and string fields. Only the rest are rewritten as 32-bit whole numbers.
        if (!p || field.binary || std::holds_alternative<std::string>(p->value))
            continue;
        const int32_t narrow = std::visit(
            [](const auto& v) -> int32_t {
                if constexpr (std::is_integral_v<std::decay_t<decltype(v)>>)
                    return static_cast<int32_t>(v);
                else
                    return 0;
            },
            p->value);
        field.value = std::to_string(narrow);
    }
    return form;
}

std::string HttpRequest::GenPostJsonData() {
    AutoTimestampParam();
    Json body = Json::object();
    for (const Param& p : Params) {
        if (p.key.empty()) {
            DebugLog::LogError("HttpRequest GenPostData 错误 api=" + api + " error:Key=null");
            continue;
        }
        if (p.Missing()) {
            DebugLog::LogError("HttpRequest GenPostData 错误 api=" + api + " error:Value=null");
            continue;
        }
        // Values go out as text, so 7 is sent as "7". A repeated key keeps only its last value.
        body[p.key] = p.Text();
    }
    GenSignature();
    body[std::string(SignatureName)] = signatured;
    return body.dump();
}

std::string HttpRequest::Hash(std::string_view text) {
    std::string hex = engine::Digest::Sha1Hex(text);
    // The cast to unsigned char matters because toupper is undefined for negative values.
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return hex;
}

void HttpRequest::Post() {
    // The lock yields null when no shared pointer owns the request, as with one on the stack; such
    // a request is logged and not sent. The shared pointer passed on keeps the request alive
    // during the call.
    auto self = weak_from_this().lock();
    if (!self) {
        DebugLog::LogError("HttpRequest " + api +
                           ": make requests with std::make_shared to send them");
        return;
    }
    ApiHttpManager::Post(self);
}

void HttpRequest::Get() {
    // Needs shared ownership for the same reason as Post.
    auto self = weak_from_this().lock();
    if (!self) {
        DebugLog::LogError("HttpRequest " + api +
                           ": make requests with std::make_shared to send them");
        return;
    }
    ApiHttpManager::Get(self);
}
