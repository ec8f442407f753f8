// Pay-center replies read into the record of each path, as its callers read them: whatever the
// mapper or the helper deciphering raises ends that one reply.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Crypto/CryptoError.h"
#include "FuzzCheck.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/PayCenter/GetMerchantRequest.h"
#include "Net/PayCenter/LaunchApplePayRequest.h"
#include "Net/PayCenter/LaunchCashAppRequest.h"
#include "Net/PayCenter/LaunchCreditCardRequest.h"
#include "Net/PayCenter/LaunchPaypalRequest.h"
#include "Net/PayCenter/PayCenterResponse.h"
#include "Net/PayCenter/QueryOrderRequest.h"

namespace {

// A record read from the wire writes itself out again, and reads back as the same record.
template <class T>
std::optional<T> Read(std::string_view json) {
    try {
        return PayCenterResponse::ToObject<T>(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

template <class T>
void ReadAs(std::string_view json) {
    const std::optional<T> parsed = Read<T>(json);
    if (!parsed)
        return;
    const T& record = *parsed;
    (void)record.IsFailed();
    (void)record.ErrorString();
    (void)record.ErrorStringToUser();
    const std::string written = record.ToJson();
    FUZZ_CHECK(PayCenterResponse::ToObject<T>(written).ToJson() == written);
}

void ReadCardLaunch(std::string_view json) {
    const auto record = Read<LaunchCreditCardResponse>(json);
    if (!record)
        return;
    try {
        (void)record->data.HelperToJavaScript();
    } catch (const engine::CryptoError&) {
    }
}

using Reader = std::function<void(std::string_view)>;
const Reader kReaders[] = {
    ReadAs<PayCenterResponse>,      ReadAs<GetMerchantResponse>,
    ReadAs<LaunchApplePayResponse>, ReadAs<LaunchCashAppResponse>,
    ReadAs<LaunchPaypalResponse>,   ReadAs<LaunchCreditCardResponse>,
    ReadAs<QueryOrderResponse>,     ReadCardLaunch,
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    // The helpers are enciphered with the app secret, which the payment settings hold.
    static engine::Engine engine;
    auto* config = engine.CreateObject("FunctionDefine")->AddComponent<FunctionDefine>();
    config->payCenterAppSecret = "0123456789abcdef0123456789abcdef";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view json(reinterpret_cast<const char*>(data + 1), size - 1);
    kReaders[data[0] % std::size(kReaders)](json);
    return 0;
}
