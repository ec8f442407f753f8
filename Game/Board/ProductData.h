#pragma once

#include <string>

// One coin pack of the shop.
struct ProductData {
    // The pack's key in the table, sent as the commodity's id.
    int index = 0;
    // Coins credited once the pack is paid.
    int coinCount = 0;
    // Price in the shop's currency.
    double amount = 0;
    // The pack's product number, and the same as text: the text is what the commodity carries.
    int productId = 0;
    std::string productStr;
};
