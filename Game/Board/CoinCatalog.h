#pragma once

#include <string>
#include <vector>

#include "Engine/Core/Object.h"
#include "Game/Stacks/Coin.h"
#include "Game/Stacks/CoinNo.h"

// Look-ups in a level's coin catalogue. An empty catalogue stands for a missing one; empty
// entries are skipped.
class CoinCatalog {
  public:
    using Catalogue = std::vector<engine::Ref<Coin>>;

    // Index of the last template named "Coin" + unlockedCoin; -1 when none.
    static int FindUnlockCoinAt(const Catalogue& catalogue, int unlockedCoin);
    // Index of the last template with this member name; 0 when none.
    static int GetCoinIndex(const Catalogue& catalogue, const std::string& coinName);
    // The number after the first template of current, wrapping; Coin1 when current is absent.
    static CoinNo GetNextCoin(const Catalogue& catalogue, CoinNo current);
    // The number at a random index in 1 .. max(1, unlockedAtIndex) - 1; GrayCoin when the
    // catalogue is missing.
    static CoinNo GetRandomAvailableCoin(const Catalogue& catalogue, int unlockedAtIndex);
};
