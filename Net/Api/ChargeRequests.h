#pragma once

#include <string>

#include "Net/Api/HttpRequest.h"

// The charge requests of the game backend. Each sets its path, adds its parameters in order and
// changes only the knobs it names; the result callback comes last.

// "charge/channel": the ways to pay (ChargeChannelResponse).
class ChargeChannelRequest : public HttpRequest {
  public:
    explicit ChargeChannelRequest(delegate_OnResult onResult);
};

// "charge/mall": the shop's packs (ChargeMallResponse).
class ChargeMallRequest : public HttpRequest {
  public:
    explicit ChargeMallRequest(delegate_OnResult onResult);
};

// A game-backend order for a pack on a channel (ChargeCreateResponse).
class ChargeCreateRequest : public HttpRequest {
  public:
    // The method goes into the path: "charge/create/" + method.
    ChargeCreateRequest(const std::string& method, const std::string& channel, int32_t chargeId,
                        delegate_OnResult onResult);
};

// "charge/webview/commit": the order's state once its checkout page ended at endUrl
// (ChargeWebviewCommitResponse).
class ChargeWebviewCommitRequest : public HttpRequest {
  public:
    ChargeWebviewCommitRequest(const std::string& orderId, const std::string& endUrl,
                               const std::string& urlParams, delegate_OnResult onResult);
};

// "charge/create/credit_card": a card order (ChargeCreateCreditResponse).
class ChargeCreateCreditRequest : public HttpRequest {
  public:
    explicit ChargeCreateCreditRequest(delegate_OnResult onResult);
};

// "charge/recommend/channel": the channel to offer (ChargeRecommendChannelResponse).
class ChargeRecommendChannelRequest : public HttpRequest {
  public:
    explicit ChargeRecommendChannelRequest(delegate_OnResult onResult);
};

// "charge/form/commit": a filled payment form (ChargeFormCommitResponse).
class ChargeFormCommitRequest : public HttpRequest {
  public:
    explicit ChargeFormCommitRequest(delegate_OnResult onResult);
};

// "payment/user/channel": the pay-center channels open to the player
// (ChargeChannelPayCResponse).
class ChargeChannelPayCRequest : public HttpRequest {
  public:
    explicit ChargeChannelPayCRequest(delegate_OnResult onResult);
};

// "payment/order": a game-backend order to be paid at the pay center
// (CraeteOrderPayCResponse).
class CraeteOrderPayCRequest : public HttpRequest {
  public:
    CraeteOrderPayCRequest(const std::string& name, int32_t chargeId, int32_t useChannelRecommend,
                           delegate_OnResult onResult);
};

// "payment/query": a pay-center order as the backend last heard of it (QueryOrderPayCResponse).
class QueryOrderPayCRequest : public HttpRequest {
  public:
    QueryOrderPayCRequest(const std::string& appOrderId, delegate_OnResult onResult);
};

// The identity-check requests, each for one check level: "kyc/token", "kyc/submit",
// "kyc/info", "kyc/reward" and "kyc/status", read as the KYC replies of the same names.
class KYCTokenRequest : public HttpRequest {
  public:
    KYCTokenRequest(const std::string& kycLevel, delegate_OnResult onResult);
};

class KYCCompleteRequest : public HttpRequest {
  public:
    KYCCompleteRequest(const std::string& kycLevel, int32_t kycType, delegate_OnResult onResult);
};

class KYCOptionalInfoRequest : public HttpRequest {
  public:
    KYCOptionalInfoRequest(const std::string& kycLevel, delegate_OnResult onResult);
};

// The one KYC request here that sets a repeat count: up to three sends, with a second's pause
// before each resend.
class KYCOptionalGetRewardRequest : public HttpRequest {
  public:
    KYCOptionalGetRewardRequest(const std::string& kycLevel, delegate_OnResult onResult);
};

class KYCStatusRequest : public HttpRequest {
  public:
    KYCStatusRequest(const std::string& kycLevel, delegate_OnResult onResult);
};
