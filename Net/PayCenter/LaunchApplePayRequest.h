#pragma once

#include "Net/PayCenter/PayCenterRequest.h"
#include "Net/PayCenter/PayCenterResponse.h"

// Launches an Apple Pay payment.
class LaunchApplePayRequest : public PayCenterRequest {
  public:
    explicit LaunchApplePayRequest(delegate_OnResult onResult);
};

// The launched order; Apple Pay needs no page of its own.
class LaunchApplePayResponse : public PayCenterResponse {
  public:
    struct Data {
        std::string step;
        std::string order_no;
        std::string app_order_id;
        // A QueryOrderState.
        int32_t status = 0;
        JSON_MEMBERS(step, order_no, app_order_id, status)
    };
    Data data;
    JSON_MEMBERS_DERIVED(PayCenterResponse, data)
};
