#pragma once

#include <vector>

#include "Shell/Util/CSingleton.h"

// Random draws through the engine's one shared generator. Making it reseeds that generator
// from the clock, so the first use decides every later draw of the game.
class RandomCenter : public CSingleton<RandomCenter> {
  public:
    // Seeded runs (tests, replays) switch the clock seeding off before the first use.
    static inline bool seedFromClock = true;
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
