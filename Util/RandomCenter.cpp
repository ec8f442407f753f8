/*
 * Passes seeding and draws on to the engine's generator, and builds draws without repeats on top
 * of it in two ways. GetRandomList redraws on a repeat, while RandomIdxs removes each drawn index
 * from its pool. Both share the generator's state, so every draw shifts the ones that follow.
 */
#include "Util/RandomCenter.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"

RandomCenter::RandomCenter() {
    if (engine::Engine::TryCurrent())
        return;
    // The engine's wall clock, not the system's: a seeded run fixes it, so the draws repeat.
    const double wallMs = engine::Time::Wall() * 1000.0;
    // Keeps the millisecond part, 0 to 999: a wall time of 12.3456 s gives 345.
    const auto ms = static_cast<uint64_t>(std::fmod(std::floor(wallMs), 1000.0));
    engine::Random::InitState(ms);
}

void RandomCenter::InitState(int seed) {
    // Going through uint32_t stops sign extension: -1 becomes 4294967295.
    engine::Random::InitState(static_cast<uint64_t>(static_cast<uint32_t>(seed)));
}

float RandomCenter::GetRandom() {
    return engine::Random::Value();
}

float RandomCenter::GetFloatRange(float min, float max) {
    return engine::Random::Range(min, max);
}

int RandomCenter::GetIntRange(int min, int max) {
    return engine::Random::Range(min, max);
}

std::vector<int> RandomCenter::GetRandomList(int min, int max, int count) {
    std::vector<int> list;
    if (count < max - min) {
        // The cap bounds the redraws, so the list can come back shorter than count.
        for (int draws = 0; draws < 100000 && static_cast<int>(list.size()) < count; ++draws) {
            const int v = engine::Random::Range(min, max);
            if (std::find(list.begin(), list.end(), v) == list.end())
                list.push_back(v);
        }
        return list;
    }
    for (int v = min; v < max; ++v)
        list.push_back(v);
    return list;
}

void RandomIdxs::Reset(int count) {
    ranIdxs.clear();
    for (int i = 0; i < count; ++i)
        ranIdxs.push_back(i);
}

int RandomIdxs::GetValue() {
    if (ranIdxs.empty())
        return -1;
    idxTemp = engine::Random::Range(0, static_cast<int>(ranIdxs.size()));
    valueTemp = ranIdxs[idxTemp];
    ranIdxs.erase(ranIdxs.begin() + idxTemp);
    return valueTemp;
}
