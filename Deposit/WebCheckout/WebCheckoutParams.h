#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Net/Api/ChargeResponses.h"

// What one checkout page needs: the order's references, the page, the address markers that end
// the checkout and the scripts the pay center supplied for its pages.
struct WebCheckoutParams {
    std::string deposite_type;
    int32_t charge_id = 0;
    std::string order_id;
    std::string order_no;
    std::string channel;
    std::string url;
    std::string currency;
    std::optional<std::vector<std::string>> sub_string;
    std::optional<std::vector<JavaScript>> javascripts;

    // Scripts arrive as Base64 text; the page gets them decoded. A script that is not Base64
    // becomes empty, so no page is given garbage to run.
    void DeBase64JS();
    bool CheckChargeEnd(const std::string& address) const;
    std::string CheckEvaluateJavaScript(const std::string& address) const;
    std::string JavaScriptsToString() const;
};
