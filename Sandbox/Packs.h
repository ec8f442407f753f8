/*
 * Holds the price list as compile-time data and looks a pack up by its id, so callers can turn
 * down an id that is not sold.
 */
#pragma once

#include <array>
#include <optional>

namespace sandbox {

// The seven coin packs the shop sells, as the service prices them.
struct Pack {
    int id;
    int coins;
    double amount;
};

inline constexpr std::array<Pack, 7> kPacks = {{{1, 500, 5.0},
                                                {2, 1000, 10.0},
                                                {3, 2000, 20.0},
                                                {4, 5000, 50.0},
                                                {5, 10000, 100.0},
                                                {6, 20000, 200.0},
                                                {7, 50000, 500.0}}};

// Returns a copy; an id outside 1 to 7, such as the 0 left by a failed parse, gives nullopt.
inline std::optional<Pack> FindPack(int id) {
    for (const Pack& pack : kPacks)
        if (pack.id == id)
            return pack;
    return std::nullopt;
}

}  // namespace sandbox
