/*
 * Searches a level's coin catalogue by name or number and picks coins from it. The two name
 * look-ups scan the whole list and keep the last match, while GetNextCoin starts from the first
 * one.
 */
#include "Game/Board/CoinCatalog.h"

#include <algorithm>

#include "Engine/Core/Random.h"

int CoinCatalog::FindUnlockCoinAt(const Catalogue& catalogue, int unlockedCoin) {
    const std::string name = "Coin" + std::to_string(unlockedCoin);
    int found = -1;
    for (size_t i = 0; i < catalogue.size(); ++i)
        if (catalogue[i] && CoinNoName(catalogue[i]->coinNo) == name)
            found = static_cast<int>(i);
    return found;
}

int CoinCatalog::GetCoinIndex(const Catalogue& catalogue, const std::string& coinName) {
    int found = 0;
    for (size_t i = 0; i < catalogue.size(); ++i)
        if (catalogue[i] && CoinNoName(catalogue[i]->coinNo) == coinName)
            found = static_cast<int>(i);
    return found;
}

CoinNo CoinCatalog::GetNextCoin(const Catalogue& catalogue, CoinNo current) {
    for (size_t i = 0; i < catalogue.size(); ++i) {
        if (!catalogue[i] || catalogue[i]->coinNo != current)
            continue;
        // The entry after it, wrapping past the end; empty entries do not count.
        for (size_t step = 1; step <= catalogue.size(); ++step) {
            // The last step comes back to i itself, so a lone coin is followed by itself. With
            // four entries and i = 3, step 1 gives index 0.
            const auto& next = catalogue[(i + step) % catalogue.size()];
            if (next)
                return next->coinNo;
        }
    }
    return CoinNo::Coin1;
}

CoinNo CoinCatalog::GetRandomAvailableCoin(const Catalogue& catalogue, int unlockedAtIndex) {
    if (catalogue.empty())
        return CoinNo::GrayCoin;
    const int index = engine::Random::Range(1, std::max(1, unlockedAtIndex));
    // The unlocked index may exceed the list: 6 in a list of four becomes 3, and a single entry
    // gives 0.
    const int clamped = std::clamp(index, 0, static_cast<int>(catalogue.size()) - 1);
    if (!catalogue[clamped])
        return CoinNo::GrayCoin;
    return catalogue[clamped]->coinNo;
}
