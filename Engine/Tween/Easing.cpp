/*
 * Turns linear progress into eased progress with stateless float maths. Evaluate settles the ends
 * and passes what lies strictly between 0 and 1 to Curve, which works out the short formulas in
 * place and calls a helper for the longer ones. OutQuad, OutCubic and OutBack are their In curves
 * mirrored through u = 1 - t.
 */
#include "Engine/Tween/Easing.h"

#include <cmath>
#include <numbers>

namespace engine::Easing {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas, shifted so that neighbours meet at 1. At t = 2/d the second arc squares 0.5/d,
// and n times that is 0.25, plus 0.75 makes 1. This relies on n being d squared, so the constants
// must change together.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d)
        return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// A decaying sine around 1. At t = 1 it is still about 0.0005 too high, so the exact end comes
// from Evaluate.
float OutElastic(float t) {
    return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * (2 * kPi / 3)) + 1;
}

// Both halves give 0.5 at t = 0.5 (u = 1, v = -1), so they join without a jump.
float InOutBack(float t) {
    const float u = 2 * t;
    if (t < 0.5f)
        return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
    const float v = u - 2;
    return (v * v * ((kBackInOut + 1) * v + kBackInOut) + 2) / 2;
}

float Curve(Ease ease, float t) {
    const float u = 1 - t;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return (1 - std::cos(kPi * t)) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - u * u;
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * u * u;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
        case Ease::InBack:
            return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack:
            return 1 - (kBack + 1) * u * u * u + kBack * u * u;
        case Ease::InOutBack:
            return InOutBack(t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::OutElastic:
            return OutElastic(t);
    }
    return t;
}

}  // namespace

// The negated test also turns NaN into 0, where t <= 0 would let it through to Curve.
float Evaluate(Ease ease, float t) {
    // Pinned ends: the curves above land near, not on, 0 and 1 in float arithmetic.
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    return Curve(ease, t);
}

}  // namespace engine::Easing
