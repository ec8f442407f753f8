#pragma once

#include <string>

// One coin pack of the shop.
struct ProductData {
    int index = 0;
    int coinCount = 0;
    double amount = 0;
    int productId = 0;
    std::string productStr;
};
