/*
 * Draws one frame of a burst from the effect's progress alone, keeping nothing between frames.
 * Scatter derives each dot's angle and reach from the effect's id and the dot's index, so dots
 * hold their course without being stored.
 */
#include "Engine/Render/BurstPainter.h"
#include "Engine/UI/ParticleEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace engine {
namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;
constexpr int kMostDots = 256;

// A stable pseudo-random value in [0, 1) for dot i of an effect.
float Scatter(uint64_t seed, int i) {
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(i) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    // The shift leaves 24 bits, which a float holds exactly, so the quotient cannot round up to 1.
    return static_cast<float>(x >> 40) / static_cast<float>(1ull << 24);
}

}  // namespace

void BurstPainter::Draw(const ParticleEffect& effect, PixelPoint centre, float radius) {
    if (!effect.IsPlaying())
        return;
    const float t = std::clamp(effect.Progress(), 0.0f, 1.0f);
    const int dots = std::clamp(effect.particles, 0, kMostDots);
    // Fast out, slowing down, as sparks do.
    const float travel = radius * (1 - (1 - t) * (1 - t));
    const float dotRadius = std::clamp(radius / 14, 2.0f, 10.0f) * (1 - 0.6f * t);
    Color color = effect.color;
    color.a *= 1 - t;
    for (int i = 0; i < dots; ++i) {
        // Each dot strays over at most 0.8 of its own slot: with 4 dots, dot 1 lies between 90 and
        // 162 degrees.
        const float angle = kTau * (i + 0.8f * Scatter(effect.InstanceId(), i)) / dots;
        // The other seed keeps reach independent of angle.
        const float reach = travel * (0.55f + 0.45f * Scatter(effect.InstanceId() + 1, i));
        painter_.FillEllipse(
            {centre.x + reach * std::cos(angle), centre.y + reach * std::sin(angle)}, dotRadius,
            dotRadius, color);
    }
}

}  // namespace engine
