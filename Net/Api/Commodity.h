#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "Net/Api/JsonHelper.h"

// The purchasable item record: what the shop builds, the deposit flows pass around and the
// charge callbacks credit.
struct Commodity {
    int32_t id = 0;
    // What the pack holds (the sandbox sells "coin").
    std::string type;
    double amount = 0;
    // Bonus contents by key: "1" cash, "2" diamonds, "pack_id", "card_number", "start_time".
    JsonMap<double> extra_items;
    // The coins the pack credits (the member keeps the server's spelling).
    int32_t posision = 0;
    // Above 0: a first-purchase offer.
    std::optional<int32_t> first_buy;
    std::string productId;
    std::string productType;
    // Above 0: the order goes through the channel the backend recommends.
    int32_t extra_recommend = 0;
    JSON_MEMBERS(id, type, amount, extra_items, posision, first_buy, productId, productType,
                 extra_recommend)

    double Extra(const std::string& key) const {
        auto it = extra_items.find(key);
        return it == extra_items.end() ? 0 : it->second;
    }
    bool IsFirstBuy() const { return first_buy && *first_buy > 0; }
    bool UseChannelRecommend() const { return extra_recommend > 0; }
    double RewardCash() const { return Extra("1"); }
    double RewardDiamond() const { return Extra("2"); }
    double StartTime() const { return Extra("start_time"); }
    int32_t PackId() const { return Whole(Extra("pack_id")); }
    int32_t CardNum() const { return Whole(Extra("card_number")); }

    // Truncated toward zero. A server's value past 32 bits saturates and NaN reads as 0: the
    // plain conversion of either is undefined.
    static int32_t Whole(double value) {
        if (std::isnan(value))
            return 0;
        constexpr double kLowest = std::numeric_limits<int32_t>::min();
        constexpr double kHighest = std::numeric_limits<int32_t>::max();
        return static_cast<int32_t>(std::trunc(std::fmax(kLowest, std::fmin(kHighest, value))));
    }
};

// One payment attempt as the deposit panel builds it.
struct DepositChargeData {
    std::string name;
    std::string method;
    std::string merchant_id;
    std::string app_order_id;
    double amount = 0;
    std::string call_back_url;
    std::string currency;
    int32_t charge_id = 0;
    JSON_MEMBERS(name, method, merchant_id, app_order_id, amount, call_back_url, currency,
                 charge_id)
};

// A paid order's figures for attribution; kept with the reply, unread by this client.
struct AdjustData {
    double amount = 0;
    int32_t is_push = 0;
    JSON_MEMBERS(amount, is_push)
};
