#pragma once

#include <vector>

#include "Util/CSingleton.h"

// Random draws through the engine's one shared generator. Made outside a running engine, it
// seeds that generator from the clock; inside one it leaves the seed alone, because the runner
// has already seeded it (from the device, or with the seed of a replayed run, which a reseed
// from the clock would break).
class RandomCenter : public CSingleton<RandomCenter> {
  public:
    RandomCenter();
    void InitState(int seed);
    float GetRandom();
    float GetFloatRange(float min, float max);
    int GetIntRange(int min, int max);
    // count distinct values of [min, max), or the whole range in order when it is not larger
    // than count; gives up after 100000 draws.
    std::vector<int> GetRandomList(int min, int max, int count);
};

// Draws of 0 .. count - 1, each once, until the next Reset.
class RandomIdxs {
  public:
    std::vector<int> ranIdxs;
    int idxTemp = 0;
    int valueTemp = 0;
    void Reset(int count);
    // -1 when every index has been drawn.
    int GetValue();
};
