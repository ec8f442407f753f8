#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/Http/HttpRequest.h"
#include "Net/PayCenter/PayCenterParam.h"

// One call to the pay center: its path, its ordered parameters, the knobs the transport obeys
// and the callback that receives the raw reply text. Made with std::make_shared, since the
// transport keeps it alive until its last attempt is over.
class PayCenterRequest : public std::enable_shared_from_this<PayCenterRequest> {
  public:
    using delegate_OnResult = std::function<void(const std::string&)>;

    static constexpr std::string_view SignatureName = "signature";
    static constexpr std::string_view nonceChars = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Seconds one exchange may take, before the channel's timeoutScale.
    static constexpr int defTimeOut = 30;

    explicit PayCenterRequest(delegate_OnResult onResult);
    virtual ~PayCenterRequest() = default;
    PayCenterRequest(const PayCenterRequest&) = delete;
    PayCenterRequest& operator=(const PayCenterRequest&) = delete;

    delegate_OnResult OnResult;
    // Called in place of OnResult when the request ends with no text for it: dropped because
    // its path was in flight, or every attempt ended without an HTTP answer. The screens leave
    // it unset; a caller that must hear of every end (a confirmation that is asked again until
    // it is answered) sets it.
    std::function<void()> OnNoAnswer;
    // Called in place of OnNoAnswer when the request was dropped because its path was in flight,
    // for a caller that asks again once the path is free; unset, OnNoAnswer hears that end too.
    std::function<void()> OnDropped;
    // The path below the versioned base address and the key of the one-request-per-path rule.
    std::string api;
    bool isGet = false;
    // Not read by the transport: the body kind follows from isGet and useRawData.
    std::string postContentType;
    // POST the parameters as one JSON body instead of a form.
    bool useRawData = false;
    // Seconds the send routine waits before the first attempt.
    float delayRe = 0;
    // Attempts left, counted down by the transport; repeatSpace seconds lie between them.
    int32_t repeat = 1;
    float repeatSpace = 0;
    // failType, failDesc and OnFailedOK are the caller's own; the transport reads none.
    int32_t failType = 0;
    std::string failDesc = "Fail";
    std::function<void()> OnFailedOK;
    std::vector<PayCenterParam> Params;
    // Lower-case hex MD5 of the sorted parameters (key and value in Base64) and the app secret,
    // sent as "signature".
    std::string signature;
    // needToken and isUnique are not read: every path carries one request at a time.
    bool needToken = true;
    int32_t timeout = defTimeOut;
    bool isUnique = true;
    // Where the waiting overlay shows while the request is under way
    // (TransportContext::WaitTarget).
    engine::Ref<engine::GameObject> waitParent;
    engine::Ref<engine::GameObject> waitParentEx;
    std::string waitDesc;

    // Stored behind the prefix "PayC_", so pay-center waits never share an element with the
    // game backend's.
    const std::string& waitName() const { return _waitName; }
    void SetWaitName(const std::string& name) { _waitName = "PayC_" + name; }

    // The device time zone's display name, cut to what its parentheses hold; cached.
    static const std::string& Timezone();

    // A fresh random "nonce_str" from nonceChars, so two signed bodies never repeat.
    static std::string CreateNoncestr();
    void AddParam(std::string key, PayCenterValue value);
    // Refreshed at every body build, so a retry goes out with a fresh timestamp and signature.
    void AutoTimestampParam();
    void GenSignature();
    // Hex MD5 of the text in lower (x2) and upper (X2) case, as the pay center's signature
    // rules name them.
    static std::string GetMD5x2(std::string_view text);
    static std::string GetMD5X2(std::string_view text);
    static std::string Hash(std::string_view text);

    std::string GenGetParams();
    void SetFormFields(engine::HttpRequest& request);
    std::string GenPostJsonData();
    std::string GenPostByteData();
    std::vector<engine::HttpFormField> GenWWWForm();

    void Post();
    void Get();

  private:
    std::string _waitName;
};
