/*
 * Holds Easing::Evaluate to its numeric contract. The tests fix the end points of the curves in
 * kAll, then compare related curves with each other, then check single values and the joins
 * between bounce arcs. End points are compared exactly, since a finished tween relies on 0 and 1
 * coming out without rounding, while most values in between get a small tolerance.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Engine/Tween/Easing.h"

namespace engine {
namespace {

// A new Ease has to be added here by hand, or the end point test does not cover it.
const std::vector<Ease> kAll = {Ease::Linear,    Ease::InSine,     Ease::OutSine,   Ease::InOutSine,
                                Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad, Ease::InCubic,
                                Ease::OutCubic,  Ease::InOutCubic, Ease::InBack,    Ease::OutBack,
                                Ease::InOutBack, Ease::OutBounce,  Ease::OutElastic};

TEST(TweenEasing, EveryCurveStartsAndEndsExactly) {
    for (Ease ease : kAll) {
        SCOPED_TRACE(static_cast<int>(ease));
        EXPECT_EQ(Easing::Evaluate(ease, 0), 0.0f);
        EXPECT_EQ(Easing::Evaluate(ease, 1), 1.0f);
        // Out of range input (rounding at a loop's end) is pinned, never extrapolated.
        EXPECT_EQ(Easing::Evaluate(ease, -0.1f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(ease, 1.1f), 1.0f);
    }
}

// With t = 0.25, OutQuad gives 1 - 0.75 * 0.75 = 0.4375. InOutQuad gives 0.125 there and 0.875 at
// 0.75, which sum to 1.
TEST(TweenEasing, OutCurvesMirrorTheirInCurvesAndInOutCurvesArePointSymmetric) {
    const std::vector<std::pair<Ease, Ease>> mirrors = {{Ease::InSine, Ease::OutSine},
                                                        {Ease::InQuad, Ease::OutQuad},
                                                        {Ease::InCubic, Ease::OutCubic},
                                                        {Ease::InBack, Ease::OutBack}};
    const std::vector<Ease> symmetric = {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic,
                                         Ease::InOutBack};
    for (float t = 0.05f; t < 1; t += 0.05f) {
        for (auto [in, out] : mirrors)
            EXPECT_NEAR(Easing::Evaluate(out, t), 1 - Easing::Evaluate(in, 1 - t), 1e-5)
                << static_cast<int>(out) << " at " << t;
        for (Ease ease : symmetric)
            EXPECT_NEAR(Easing::Evaluate(ease, t) + Easing::Evaluate(ease, 1 - t), 1, 1e-5)
                << static_cast<int>(ease) << " at " << t;
    }
}

TEST(TweenEasing, CurvesHaveTheirCharacteristicShapes) {
    EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::Linear, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::InQuad, 0.5f), 0.25f);
    // The mirrored cube: 1 - 0.5 * 0.5 * 0.5.
    EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::OutCubic, 0.5f), 0.875f);
    EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::InOutQuad, 0.25f), 0.125f);
    EXPECT_NEAR(Easing::Evaluate(Ease::OutSine, 0.5f), 0.70710678f, 1e-6);
    // Back pulls back before it goes and overshoots before it lands.
    EXPECT_LT(Easing::Evaluate(Ease::InBack, 0.3f), 0);
    // Follows from the dip above by mirroring: OutBack(0.7) is 1 - InBack(0.3), and a negative
    // InBack lifts that over 1.
    EXPECT_GT(Easing::Evaluate(Ease::OutBack, 0.7f), 1);
    EXPECT_LT(Easing::Evaluate(Ease::InOutBack, 0.1f), 0);
    // Elastic swings above 1 half way: 2^-5 * sin(17 pi / 6) above it.
    EXPECT_NEAR(Easing::Evaluate(Ease::OutElastic, 0.5f), 1.015625f, 1e-5);
}

TEST(TweenEasing, BounceTouchesDownAndIsContinuousAcrossItsBounces) {
    EXPECT_NEAR(Easing::Evaluate(Ease::OutBounce, 1 / 2.75f), 1, 1e-5);
    // Two arcs meet at each of these points. Samples 0.0001 to either side may differ by 0.002 at
    // most, so an arc with a wrong offset shows up as a step.
    for (float edge : {1 / 2.75f, 2 / 2.75f, 2.5f / 2.75f}) {
        const float before = Easing::Evaluate(Ease::OutBounce, edge - 1e-4f);
        const float after = Easing::Evaluate(Ease::OutBounce, edge + 1e-4f);
        EXPECT_NEAR(before, after, 2e-3) << edge;
        EXPECT_LE(after, 1.0f);
    }
}

}  // namespace
}  // namespace engine
