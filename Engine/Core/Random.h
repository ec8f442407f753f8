#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one shared generator of the game. Integer ranges exclude the upper bound, float ranges
// include both bounds. Seeded, a run repeats exactly (the mapping from raw numbers to ranges is
// our own, not the standard library's, so it is the same on every platform).
class Random {
  public:
    static void InitState(uint64_t seed);
    // min <= result < max; returns min when max <= min.
    static int Range(int min, int max);
    // min <= result <= max.
    static float Range(float min, float max);
    // 0 <= result <= 1.
    static float Value();

  private:
    static std::mt19937_64& Generator();
};

}  // namespace engine
