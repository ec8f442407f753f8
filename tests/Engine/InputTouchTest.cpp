#include <gtest/gtest.h>

#include "Engine/Core/Engine.h"

namespace engine {
namespace {

// Touches of a real screen (not the mouse), as the front end reports them.
class InputTouchTest : public ::testing::Test {
  protected:
    void Finger(PointerPhase phase, Vector2 at, int finger = 1) {
        engine.input().Push({phase, at, finger, false});
    }
    const Touch* Find(int finger) {
        for (const auto& touch : engine.input().touches())
            if (touch.fingerId == finger)
                return &touch;
        return nullptr;
    }
    Engine engine;
};

TEST_F(InputTouchTest, AMovingFingerReportsHowFarItMovedInThisFrame) {
    Finger(PointerPhase::Began, {10, 10});
    engine.Frame();
    Finger(PointerPhase::Moved, {15, 22});
    engine.Frame();
    ASSERT_NE(Find(1), nullptr);
    EXPECT_EQ(Find(1)->phase, PointerPhase::Moved);
    EXPECT_FLOAT_EQ(Find(1)->deltaPosition.x, 5);
    EXPECT_FLOAT_EQ(Find(1)->deltaPosition.y, 12);
    EXPECT_FLOAT_EQ(Find(1)->position.y, 22);
    engine.Frame();
    EXPECT_EQ(Find(1)->phase, PointerPhase::Stationary);
    EXPECT_FLOAT_EQ(Find(1)->deltaPosition.x, 0);
    EXPECT_FLOAT_EQ(Find(1)->deltaPosition.y, 0);
}

TEST_F(InputTouchTest, EndedAndCancelledTouchesAreSeenForOneFrameAndThenLeave) {
    for (const PointerPhase last : {PointerPhase::Ended, PointerPhase::Canceled}) {
        SCOPED_TRACE(last == PointerPhase::Ended ? "ended" : "cancelled");
        Finger(PointerPhase::Began, {10, 10}, 1);
        Finger(PointerPhase::Began, {50, 50}, 2);
        engine.Frame();
        EXPECT_EQ(engine.input().touchCount(), 2);
        Finger(last, {10, 10}, 1);
        engine.Frame();
        ASSERT_NE(Find(1), nullptr);
        EXPECT_EQ(Find(1)->phase, last);
        engine.Frame();
        EXPECT_EQ(Find(1), nullptr) << "the lifted finger has left the list";
        EXPECT_NE(Find(2), nullptr) << "the other finger stays";
        Finger(PointerPhase::Ended, {50, 50}, 2);
        engine.RunFrames(2);
        EXPECT_EQ(engine.input().touchCount(), 0);
    }
}

}  // namespace
}  // namespace engine
