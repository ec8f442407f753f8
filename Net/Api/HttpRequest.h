#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/Http/HttpRequest.h"
#include "Net/Api/JsonHelper.h"
#include "Net/Api/Response.h"

// A parameter value: an integer of any width the requests use, or a text. The monostate is a
// value that is missing, which the body builders skip with a logged error.
using ParamValue =
    std::variant<std::monostate, int32_t, uint32_t, int64_t, uint64_t, uint8_t, std::string>;

// One named parameter; the signature covers every one but "file", sorted by key.
struct Param {
    std::string key;
    ParamValue value;
    // The value's ordinary text form: integers in decimal, texts as they are.
    std::string Text() const;
    bool Missing() const { return std::holds_alternative<std::monostate>(value); }
};

// Receives the reply record, or an envelope with a client-made code (HttpRespCode) on failure.
using delegate_OnResult = std::function<void(const Response&)>;

// One call to the game backend: its path, ordered parameters, the knobs the transport obeys and
// the callback that receives the reply. Made with std::make_shared, because the transport keeps
// it alive across its attempts.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
  public:
    static constexpr std::string_view SignatureName = "signature";
    // Seconds one exchange may take, before the channel's timeoutScale; a login waits longer.
    static constexpr int defTimeOut = 15;
    static constexpr int userLoginTimeOut = 30;

    explicit HttpRequest(delegate_OnResult onResult);
    virtual ~HttpRequest() = default;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    delegate_OnResult OnResult;
    // Called in place of OnResult when the request ends with no reply for it: dropped because
    // its path was in flight, or ended by a code the transport swallows. The screens leave it
    // unset; a caller that must hear of every end sets it.
    std::function<void()> OnNoAnswer;
    // Called in place of OnNoAnswer when the request was dropped because its path was in flight,
    // for a caller that asks again once the path is free; unset, OnNoAnswer hears that end too.
    std::function<void()> OnDropped;
    // The path below the base address; it also picks the reply's parser and is the key of
    // the one-request-per-path rule.
    std::string api;
    bool isGet = false;
    // Not read by the transport: the body kind follows from isGet and useRawData.
    std::string postContentType;
    // POST the parameters as one JSON body (encrypted when isEncrypt) instead of a form.
    bool useRawData = false;
    // Seconds the send routine waits before the first attempt.
    float delayReq = 0;
    // Attempts left, counted down by the transport; repeatSpace seconds lie between them.
    int32_t repeat = 1;
    float repeatSpace = 1.0f;
    // A failed attempt stays silent while attempts are left, so the caller hears once.
    bool CallOnceWhenError = false;
    // failType, failDesc and OnFailedOK are the caller's own; the transport reads none.
    int32_t failType = 0;
    std::string failDesc = "fail";
    std::function<void()> OnFailedOK;
    // Above 0: the request and its reply are written to the debug log (masked).
    int32_t needLog = 2;
    std::vector<Param> Params;
    // Bytes sent as the multipart form's "file" part.
    std::optional<std::string> fileData;
    // The signed text (sorted parameters and the auth key) and its SHA-1, sent as "signature";
    // the encrypt pair is the same for the encrypted envelope.
    std::string signature;
    std::string signatured;
    std::string encryptSignature;
    std::string encryptSignatured;
    // needToken and isUnique are not read: every path carries one request at a time.
    bool needToken = true;
    // Seconds, before the channel's timeoutScale.
    int32_t timeout = defTimeOut;
    bool isUnique = true;
    // False keeps the request from being sent at all and from being retried.
    bool doWithNoToken = true;
    // Where the waiting overlay shows while the request is under way
    // (TransportContext::WaitTarget).
    std::string waitName;
    engine::Ref<engine::GameObject> waitParent;
    engine::Ref<engine::GameObject> waitParentEx;
    std::string waitDesc;
    // A preset "timestamp" parameter is refreshed at each body build only when this is set.
    bool updateTimestamp = false;
    // The reply may come gzip-compressed (asked for with "gz_compress").
    bool zip = false;
    bool isEncrypt = false;
    // The player's id on the game backend, 0 before login.
    int64_t UserId = 0;

    // The device's whole-hour offset from UTC, as text; computed once per process.
    static const std::string& Timezone();

    void AddParam(std::string key, ParamValue value);
    void AddParam(std::string key, const char* value) {
        AddParam(std::move(key), std::string(value));
    }
    void AddLoginParams(const std::string& distinct_id);
    void UseGZipCompress();
    void UseEncrypt();
    void AddFile(std::string bytes);
    void SetNotUpdateTimestamp(int32_t timestamp);

    void AutoTimestampParam();
    void GenSignature();
    std::string GenEncryptSignature(const Json& envelope);
    int32_t GetParamTimeStamp() const;
    std::string GenGetParams();
    std::vector<engine::HttpFormField> SetFormFields();
    // The same form for a caller that wants integers as 32-bit fields; the transport does not
    // use it.
    std::vector<engine::HttpFormField> GenWWWForm();
    std::string GenPostJsonData();
    std::string GenPostByteData() { return GenPostJsonData(); }
    // Upper-case hex SHA-1 of the text's bytes.
    static std::string Hash(std::string_view text);

    // Hand the request to the transport; a request whose path is in flight is dropped.
    void Post();
    void Get();

  private:
    Param* FindParam(std::string_view key);
    const Param* FindParam(std::string_view key) const;
};
