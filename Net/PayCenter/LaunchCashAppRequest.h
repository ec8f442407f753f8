#pragma once

#include "Net/PayCenter/PayCenterMonitor.h"
#include "Net/PayCenter/PayCenterRequest.h"
#include "Net/PayCenter/PayCenterResponse.h"

// Launches a Cash App payment; the deposit panel adds the order's parameters.
class LaunchCashAppRequest : public PayCenterRequest {
  public:
    explicit LaunchCashAppRequest(delegate_OnResult onResult);
};

// The launched order: where to send the player and which addresses end the page.
class LaunchCashAppResponse : public PayCenterResponse {
  public:
    struct Data {
        std::string step;
        std::string order_no;
        std::string app_order_id;
        std::string url;
        PayCenterMonitor monitor;
        JSON_MEMBERS(step, order_no, app_order_id, url, monitor)
    };
    Data data;
    JSON_MEMBERS_DERIVED(PayCenterResponse, data)
};
