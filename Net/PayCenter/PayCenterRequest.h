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
    std::string api;
    bool isGet = false;
    std::string postContentType;
    bool useRawData = false;
    float delayRe = 0;
    int32_t repeat = 1;
    float repeatSpace = 0;
    int32_t failType = 0;
    std::string failDesc = "Fail";
    std::function<void()> OnFailedOK;
    std::vector<PayCenterParam> Params;
    std::string signature;
    bool needToken = true;
    int32_t timeout = defTimeOut;
    bool isUnique = true;
    engine::Ref<engine::GameObject> waitParent;
    engine::Ref<engine::GameObject> waitParentEx;
    std::string waitDesc;

    // Stored behind the prefix "PayC_", so pay-center waits never share an element with the
    // game backend's.
    const std::string& waitName() const { return _waitName; }
    void SetWaitName(const std::string& name) { _waitName = "PayC_" + name; }

    // The device time zone's display name, cut to what its parentheses hold; cached.
    static const std::string& Timezone();

    static std::string CreateNoncestr();
    void AddParam(std::string key, PayCenterValue value);
    // Refreshed at every body build, so a retry goes out with a fresh timestamp and signature.
    void AutoTimestampParam();
    void GenSignature();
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
