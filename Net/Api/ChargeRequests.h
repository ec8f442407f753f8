/*
 * Request types that add only a constructor to HttpRequest, with no fields or overrides, so what
 * sets one apart is settled once it is constructed and it can be posted through the base type.
 */
#pragma once

#include <string>

#include "Net/Api/HttpRequest.h"

// The charge requests of the game backend. Each sets its path, adds its parameters in order and
// changes only the knobs it names; the result callback comes last.

class ChargeChannelRequest : public HttpRequest {
  public:
    explicit ChargeChannelRequest(delegate_OnResult onResult);
};

class ChargeMallRequest : public HttpRequest {
  public:
    explicit ChargeMallRequest(delegate_OnResult onResult);
};

class ChargeCreateRequest : public HttpRequest {
  public:
    // The method goes into the path: "charge/create/" + method.
    ChargeCreateRequest(const std::string& method, const std::string& channel, int32_t chargeId,
                        delegate_OnResult onResult);
};

// endUrl and urlParams may be empty and are then not sent; orderId is added in any case. A lost
// reply is reported only after the fifth send.
class ChargeWebviewCommitRequest : public HttpRequest {
  public:
    ChargeWebviewCommitRequest(const std::string& orderId, const std::string& endUrl,
                               const std::string& urlParams, delegate_OnResult onResult);
};

// Has the same path as a ChargeCreateRequest whose method is "credit_card", so only one of the two
// can be under way.
class ChargeCreateCreditRequest : public HttpRequest {
  public:
    explicit ChargeCreateCreditRequest(delegate_OnResult onResult);
};

class ChargeRecommendChannelRequest : public HttpRequest {
  public:
    explicit ChargeRecommendChannelRequest(delegate_OnResult onResult);
};

class ChargeFormCommitRequest : public HttpRequest {
  public:
    explicit ChargeFormCommitRequest(delegate_OnResult onResult);
};

class ChargeChannelPayCRequest : public HttpRequest {
  public:
    explicit ChargeChannelPayCRequest(delegate_OnResult onResult);
};

// The constructor also adds a random session_id as the last parameter, which the caller neither
// passes nor gets back.
class CraeteOrderPayCRequest : public HttpRequest {
  public:
    CraeteOrderPayCRequest(const std::string& name, int32_t chargeId, int32_t useChannelRecommend,
                           delegate_OnResult onResult);
};

// A lost reply reaches the callback only after the third send.
class QueryOrderPayCRequest : public HttpRequest {
  public:
    QueryOrderPayCRequest(const std::string& appOrderId, delegate_OnResult onResult);
};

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
