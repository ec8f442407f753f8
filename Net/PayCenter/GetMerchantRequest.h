#pragma once

#include <string>

#include "Net/PayCenter/PayCenterRequest.h"
#include "Net/PayCenter/PayCenterResponse.h"

// The merchant data of a group, for the build that asks.
class GetMerchantRequest : public PayCenterRequest {
  public:
    GetMerchantRequest(const std::string& group, delegate_OnResult onResult);
};

// The merchant account that takes the group's payments.
class GetMerchantResponse : public PayCenterResponse {
  public:
    struct Data {
        int32_t id = 0;
        std::string merchant_id;
        // The payment processor behind the merchant account.
        std::string gateway;
        std::string group;
        JSON_MEMBERS(id, merchant_id, gateway, group)
    };
    Data data;
    JSON_MEMBERS_DERIVED(PayCenterResponse, data)
};
