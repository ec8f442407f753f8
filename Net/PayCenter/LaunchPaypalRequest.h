#pragma once

#include "Net/PayCenter/PayCenterMonitor.h"
#include "Net/PayCenter/PayCenterRequest.h"
#include "Net/PayCenter/PayCenterResponse.h"

// Launches a PayPal payment; the deposit panel adds the order's parameters.
class LaunchPaypalRequest : public PayCenterRequest {
  public:
    explicit LaunchPaypalRequest(delegate_OnResult onResult);
};

// The launched order: where to send the player and which addresses end the page.
class LaunchPaypalResponse : public PayCenterResponse {
  public:
    struct Data {
        std::string step;
        std::string order_no;
        std::string app_order_id;
        std::string url;
        // A QueryOrderState.
        int32_t status = 0;
        PayCenterMonitor monitor;
        JSON_MEMBERS(step, order_no, app_order_id, url, status, monitor)
    };
    Data data;
    JSON_MEMBERS_DERIVED(PayCenterResponse, data)
};
