#pragma once

#include <string>

#include "Net/Api/Commodity.h"

// What a finished charge reported; kept for the analytics event of a later release.
struct ChargeSuccInfo {
    Commodity commodity;
    std::string order_id;
    double amount = 0;
    std::string revenue;
    std::string purchase_name;
    int isSendAdjustEvent = 0;
    double adjustAmount = 0;
    Commodity recommend;
};
