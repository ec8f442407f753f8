#pragma once

#include <optional>
#include <vector>

#include "Net/Api/ChargeResponses.h"
#include "Net/PayCenter/PayCenterMonitor.h"
#include "Net/PayCenter/PayCenterRequest.h"
#include "Net/PayCenter/PayCenterResponse.h"

// Launches a card payment; the card checkout adds the order and card parameters.
class LaunchCreditCardRequest : public PayCenterRequest {
  public:
    explicit LaunchCreditCardRequest(delegate_OnResult onResult);
};

class LaunchCreditCardResponse : public PayCenterResponse {
  public:
    // One input the card form must show, as the pay center describes it.
    struct Field {
        std::string key;
        std::string type;
        std::string title;
        std::string placeholder;
        JSON_MEMBERS(key, type, title, placeholder)
    };
    // A script for the checkout pages, enciphered with the app secret as "IV#ciphertext".
    struct Helper {
        std::string sub_string;
        std::string content;
        JSON_MEMBERS(sub_string, content)
    };
    struct Data {
        // What comes next for the player ("wait_form", "webview", ...).
        std::string step;
        std::string order_no;
        std::string app_order_id;
        std::string url;
        // A QueryOrderState: the order's state once launched.
        int32_t status = 0;
        // Address fragments that end the checkout page.
        PayCenterMonitor monitor;
        std::vector<Field> fields;
        std::string request_id;
        std::optional<std::vector<Helper>> helpers;
        JSON_MEMBERS(step, order_no, app_order_id, url, status, monitor, fields, request_id,
                     helpers)

        // The deciphered scripts, in order; nothing when the reply brought no helpers. A helper
        // without both parts is skipped; a deciphering error (engine::CryptoError) is raised.
        std::optional<std::vector<JavaScript>> HelperToJavaScript() const;
    };
    Data data;
    JSON_MEMBERS_DERIVED(PayCenterResponse, data)
};
