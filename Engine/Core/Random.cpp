/*
 * Maps the raw 64-bit numbers of one shared generator to integers and floats, so each draw
 * advances the sequence that the next caller sees.
 */
#include "Engine/Core/Random.h"

namespace engine {

std::mt19937_64& Random::Generator() {
    static std::mt19937_64 generator(std::random_device{}());
    return generator;
}

void Random::InitState(uint64_t seed) {
    Generator().seed(seed);
}

int Random::Range(int min, int max) {
    if (max <= min)
        return min;
    // Widened to 64 bits because max - min can overflow int. Range(3, 10) has span 7, so raw % 7
    // is 0 to 6 and the result 3 to 9.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t raw;
    do {
        raw = Generator()();
    } while (raw >= limit);
    return static_cast<int>(min + static_cast<int64_t>(raw % span));
}

float Random::Range(float min, float max) {
    if (max <= min)
        return min;
    return min + (max - min) * Value();
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 reach both 0 and 1 exactly.
    const uint64_t bits = Generator()() >> 40;
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

}  // namespace engine
