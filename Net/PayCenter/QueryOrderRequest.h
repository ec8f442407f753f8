#pragma once

#include <string>

#include "Net/PayCenter/PayCenterRequest.h"
#include "Net/PayCenter/PayCenterResponse.h"

// The state of one pay-center order; sent as GET.
class QueryOrderRequest : public PayCenterRequest {
  public:
    QueryOrderRequest(const std::string& orderNo, delegate_OnResult onResult);
};

// Values 6 to 8 have no name.
enum class QueryOrderState : int32_t {
    Creat = 0,
    Paying = 1,
    PayFailed = 2,
    PaySuccess = 3,
    PayBacking = 4,
    PayBacked = 5,
    PayCancel = 9,
};

class QueryOrderResponse : public PayCenterResponse {
  public:
    struct Data {
        std::string request_id;
        std::string order_no;
        std::string app_order_id;
        std::string currency;
        // Amounts are decimal texts in the order's currency; net_amount is what is left after fee.
        std::string amount;
        std::string fee;
        std::string net_amount;
        // A QueryOrderState.
        int32_t status = 0;
        // Times as the pay center writes them; pay_at is empty until paid.
        std::string created_at;
        std::string pay_at;
        JSON_MEMBERS(request_id, order_no, app_order_id, currency, amount, fee, net_amount, status,
                     created_at, pay_at)

        QueryOrderState State() const { return static_cast<QueryOrderState>(status); }
    };
    Data data;
    JSON_MEMBERS_DERIVED(PayCenterResponse, data)

    // The error object's message, empty without one.
    std::string ErrorMessage() const { return error ? error->error_msg : std::string(); }
    // What a panel logs for an answered order that is not paid (without its colour tags).
    std::string ConfirmResultText() const {
        const std::string code = error ? std::to_string(error->error_code) : std::string();
        return "ConfirmResult: status=" + std::to_string(data.status) + " error_code=" + code +
               " tips_msg=" + ErrorMessage();
    }
};
