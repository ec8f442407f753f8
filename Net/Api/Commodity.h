#pragma once

// Stand-in until the game-backend catalogue lands: the purchasable item record as the shop and
// the charge callbacks pass it. Replace freely.

#include <map>
#include <optional>
#include <string>

struct Commodity {
    int id = 0;
    std::string type;
    double amount = 0;
    std::map<std::string, double> extra_items;
    int posision = 0;
    std::optional<int> first_buy;
    std::string productId;
    std::string productType;
    int extra_recommend = 0;

    double Extra(const std::string& key) const {
        auto it = extra_items.find(key);
        return it == extra_items.end() ? 0 : it->second;
    }
    bool IsFirstBuy() const { return first_buy && *first_buy > 0; }
    bool UseChannelRecommend() const { return extra_recommend > 0; }
    double RewardCash() const { return Extra("1"); }
    double RewardDiamond() const { return Extra("2"); }
    double StartTime() const { return Extra("start_time"); }
    int PackId() const { return static_cast<int>(Extra("pack_id")); }
    int CardNum() const { return static_cast<int>(Extra("card_number")); }
};
