#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/Engine.h"

namespace engine {
namespace {

class Host : public Component {
    ENGINE_COMPONENT(Host)
  public:
    std::vector<uint64_t> resumedOn;  // frame numbers at which the routine went on
    Routine WaitSeconds(double seconds) {
        co_await WaitForSeconds{seconds};
        resumedOn.push_back(Time::Frame());
    }
    Routine WaitFrames(int count) {
        for (int i = 0; i < count; ++i) {
            co_await NextFrame{};
            resumedOn.push_back(Time::Frame());
        }
    }
    Routine WaitEnd(std::vector<int>* order) {
        co_await EndOfFrame{};
        order->push_back(2);
    }
    Routine WaitFixed() {
        for (int i = 0; i < 3; ++i) {
            co_await NextFixedStep{};
            fixedTimes.push_back(Time::Now().fixedTime);
        }
    }
    Routine WaitCondition(const bool* flag) {
        co_await WaitUntil{[flag] { return *flag; }};
        resumedOn.push_back(Time::Frame());
    }
    std::vector<double> fixedTimes;
};

// Records that the end-of-frame routine runs after every Update of the frame.
class UpdateMarker : public Component {
    ENGINE_COMPONENT(UpdateMarker)
  public:
    std::vector<int>* order = nullptr;
    void Update() override {
        if (order)
            order->push_back(1);
    }
};

class RoutineTest : public ::testing::Test {
  protected:
    Engine engine;
    Host* host = engine.CreateObject("Host")->AddComponent<Host>();
};

TEST_F(RoutineTest, SecondsResumeOnTheFrameThatReachesTheTime) {
    host->StartRoutine(host->WaitSeconds(1.0));
    engine.RunFrames(59);
    EXPECT_TRUE(host->resumedOn.empty());
    engine.Frame();
    EXPECT_EQ(host->resumedOn, (std::vector<uint64_t>{60}));
}

TEST_F(RoutineTest, TimeScaleStretchesGameTimeWaits) {
    Time::SetTimeScale(0.5);
    host->StartRoutine(host->WaitSeconds(1.0));
    engine.RunFrames(119);
    EXPECT_TRUE(host->resumedOn.empty());
    engine.Frame();
    EXPECT_EQ(host->resumedOn.size(), 1u);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    engine.Frame();
    host->StartRoutine(host->WaitFrames(3));
    engine.RunFrames(3);
    EXPECT_EQ(host->resumedOn, (std::vector<uint64_t>{2, 3, 4}));
}

TEST_F(RoutineTest, EndOfFrameResumesAfterTheUpdatesOfTheSameFrame) {
    std::vector<int> order;
    engine.CreateObject("Marker")->AddComponent<UpdateMarker>()->order = &order;
    host->StartRoutine(host->WaitEnd(&order));
    engine.Frame();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(RoutineTest, FixedStepsFollowGameTimeInStepsOfTwentyMilliseconds) {
    host->StartRoutine(host->WaitFixed());
    engine.RunFrames(4);  // 66.7 ms of game time: three fixed steps
    ASSERT_EQ(host->fixedTimes.size(), 3u);
    EXPECT_NEAR(host->fixedTimes[0], 0.02, 1e-9);
    EXPECT_NEAR(host->fixedTimes[2], 0.06, 1e-9);
}

TEST_F(RoutineTest, WaitUntilResumesOnTheFrameTheConditionHolds) {
    bool ready = false;
    host->StartRoutine(host->WaitCondition(&ready));
    engine.RunFrames(5);
    EXPECT_TRUE(host->resumedOn.empty());
    ready = true;
    engine.Frame();
    EXPECT_EQ(host->resumedOn, (std::vector<uint64_t>{6}));
}

TEST_F(RoutineTest, RoutineStopsWithItsHost) {
    host->StartRoutine(host->WaitFrames(100));
    engine.RunFrames(2);
    engine.Destroy(host->gameObject());
    engine.Frame();
    EXPECT_EQ(engine.routines().LiveCount(), 0u);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesAndStopRoutineStopsOne) {
    auto first = host->StartRoutine(host->WaitFrames(100));
    host->StartRoutine(host->WaitFrames(100));
    host->StopRoutine(first);
    EXPECT_EQ(engine.routines().LiveCount(), 1u);
    host->gameObject()->SetActive(false);
    EXPECT_EQ(engine.routines().LiveCount(), 0u);
    EXPECT_FALSE(host->StartRoutine(host->WaitFrames(1))) << "an inactive host starts nothing";
}

}  // namespace
}  // namespace engine
