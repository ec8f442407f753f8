/*
 * Checks on which frame, and at which point within it, coroutine routines go on after a wait, and
 * what stops them early. Small components supply routines that log frame numbers, fixed times or
 * order marks. A test starts a routine, steps the engine by an exact number of frames and compares
 * the log. Timing counts on 60 frames a second and on frame numbers that start at 1 for the first
 * frame run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/BoxCollider.h"
#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"

namespace engine {
namespace {

// Holds the routines the tests start and the logs they write. Starting them through this component
// ties them to its object, which the tests on stopping rely on.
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
    // Writes 2 where UpdateMarker writes 1, so the shared list shows which of them ran first.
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
    // The flag is read through the pointer whenever the condition is checked, so it must outlive
    // the routine.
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
    // While null nothing is recorded, which lets a test run a frame before it starts listening.
    std::vector<int>* order = nullptr;
    void Update() override {
        if (order)
            order->push_back(1);
    }
};

enum class LateWait { NextFrame, ConditionTrueLaterInTheFrame, ZeroSeconds };

// Starts one routine from its Update (or from a tap on its collider) in the frame it is armed,
// and notes the frame in which the routine's first wait is over.
class LateStarter : public Component {
    ENGINE_COMPONENT(LateStarter)
  public:
    LateWait wait = LateWait::NextFrame;
    // Begin clears this, so arming starts one routine and not one per frame.
    bool armed = false;
    bool fromTap = false;
    bool ready = false;
    std::vector<uint64_t> startedOn, resumedOn;
    void Update() override {
        if (armed && !fromTap)
            Begin();
    }
    void OnTap() override {
        if (armed && fromTap)
            Begin();
    }

  private:
    void Begin() {
        armed = false;
        // Must be false before the routine starts and true only after StartRoutine returns. The
        // condition then fails on a check made at the start and holds later in the same frame,
        // which is the case under test.
        ready = false;
        startedOn.push_back(Time::Frame());
        StartRoutine(Note());
        ready = true;  // the condition holds from now on, still inside this frame
    }
    Routine Note() {
        switch (wait) {
            case LateWait::NextFrame:
                co_await NextFrame{};
                break;
            case LateWait::ConditionTrueLaterInTheFrame:
                co_await WaitUntil{[this] { return ready; }};
                break;
            case LateWait::ZeroSeconds:
                co_await WaitForSeconds{0};
                break;
        }
        resumedOn.push_back(Time::Frame());
    }
};

class RoutineTest : public ::testing::Test {
  protected:
    Engine engine;
    // The initializer uses the engine, so this member has to stay declared after it.
    Host* host = engine.CreateObject("Host")->AddComponent<Host>();
};

TEST_F(RoutineTest, SecondsResumeOnTheFrameThatReachesTheTime) {
    host->StartRoutine(host->WaitSeconds(1.0));
    // After 59 frames only 0.983 seconds have passed; the 60th reaches 1.0.
    engine.RunFrames(59);
    EXPECT_TRUE(host->resumedOn.empty());
    engine.Frame();
    EXPECT_EQ(host->resumedOn, (std::vector<uint64_t>{60}));
}

TEST_F(RoutineTest, TimeScaleStretchesGameTimeWaits) {
    // At half speed a frame adds 1/120 of a second of game time, so a wait of 1.0 takes 120 frames
    // instead of 60.
    Time::SetTimeScale(0.5);
    host->StartRoutine(host->WaitSeconds(1.0));
    engine.RunFrames(119);
    EXPECT_TRUE(host->resumedOn.empty());
    engine.Frame();
    EXPECT_EQ(host->resumedOn.size(), 1u);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    // Moves the start to frame 1, so the three waits end on frames 2, 3 and 4.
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

TEST_F(RoutineTest, UpdatesRunBeforeRoutinesWaitingForTheFrameResume) {
    std::vector<int> order;
    engine.CreateObject("Marker")->AddComponent<UpdateMarker>();
    // Runs before the list is attached, so only the second frame is recorded.
    engine.Frame();
    engine.Find("Marker")->GetComponent<UpdateMarker>()->order = &order;
    host->StartRoutine(host->WaitEnd(&order));
    // The lambda takes the list as a parameter instead of capturing it. A coroutine keeps copies
    // of its parameters, but captures live in the lambda object, which is gone once this statement
    // ends.
    host->StartRoutine([](std::vector<int>* o) -> Routine {
        co_await NextFrame{};
        o->push_back(3);
    }(&order));
    engine.Frame();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2})) << "Update, then the frame's routines, then "
                                                     "the end of the frame";
}

TEST_F(RoutineTest, WaitsBegunInsideAFrameEndNoEarlierThanTheNextFrame) {
    auto* cameraObject = engine.CreateObject("Camera");
    cameraObject->transform().SetPosition({0, 0, -10});
    cameraObject->AddComponent<Camera>();
    auto* object = engine.CreateObject("Starter");
    object->AddComponent<BoxCollider>();
    auto* starter = object->AddComponent<LateStarter>();
    engine.Frame();
    // The collider sits at the world origin, so a tap at this projected point lands on it.
    const Vector3 centre = Camera::main()->WorldToScreenPoint({0, 0, 0});
    const std::pair<const char*, LateWait> cases[] = {
        {"next frame", LateWait::NextFrame},
        {"a condition that comes true later in the frame", LateWait::ConditionTrueLaterInTheFrame},
        {"zero seconds", LateWait::ZeroSeconds},
    };
    for (const bool fromTap : {false, true}) {
        for (const auto& [name, wait] : cases) {
            SCOPED_TRACE(std::string(name) + (fromTap ? ", begun in a tap" : ", begun in Update"));
            starter->startedOn.clear();
            starter->resumedOn.clear();
            starter->wait = wait;
            starter->fromTap = fromTap;
            starter->armed = true;
            if (fromTap) {
                // Press and release at the same point are queued together and make up one tap.
                engine.input().Push({PointerPhase::Began, {centre.x, centre.y}, 0, true});
                engine.input().Push({PointerPhase::Ended, {centre.x, centre.y}, 0, true});
            }
            // One frame to start the routine and one to resume it. If it starts on frame 2, the
            // log must hold exactly 3; resuming within the starting frame would log 2.
            engine.RunFrames(2);
            // The next line reads the first entry, so there has to be one.
            ASSERT_EQ(starter->startedOn.size(), 1u);
            EXPECT_EQ(starter->resumedOn, (std::vector<uint64_t>{starter->startedOn[0] + 1}));
        }
    }
}

TEST_F(RoutineTest, FixedStepOnTheFramesOwnTimeArrivesInThatFrame) {
    // At 60 frames a second every sixth frame ends exactly on a fixed step (0.1 s = 5 steps),
    // though the summed frame times fall a hair short of it.
    std::vector<uint64_t> stepFrames;
    host->StartRoutine([](std::vector<uint64_t>* frames) -> Routine {
        for (;;) {
            co_await NextFixedStep{};
            frames->push_back(Time::Frame());
        }
    }(&stepFrames));
    for (int sixth = 1; sixth <= 10; ++sixth) {
        engine.RunFrames(6);
        // Six frames last 0.1 seconds, or five steps: after frame 12 there must be ten, the last
        // of them logged in frame 12 itself. A step slipping into the next frame would leave the
        // count one short.
        ASSERT_EQ(stepFrames.size(), static_cast<size_t>(5 * sixth)) << "after frame " << 6 * sixth;
        EXPECT_EQ(stepFrames.back(), static_cast<uint64_t>(6 * sixth));
    }
}

TEST_F(RoutineTest, FixedStepsFollowGameTimeInStepsOfTwentyMilliseconds) {
    host->StartRoutine(host->WaitFixed());
    engine.RunFrames(4);  // 66.7 ms of game time: three fixed steps
    ASSERT_EQ(host->fixedTimes.size(), 3u);
    // The times must be multiples of the step, 0.02, 0.04 and 0.06, and not the time of the frame
    // that ran them, such as 0.0333 for the second.
    EXPECT_NEAR(host->fixedTimes[0], 0.02, 1e-9);
    EXPECT_NEAR(host->fixedTimes[2], 0.06, 1e-9);
}

TEST_F(RoutineTest, WaitUntilResumesOnTheFrameTheConditionHolds) {
    bool ready = false;
    host->StartRoutine(host->WaitCondition(&ready));
    engine.RunFrames(5);
    EXPECT_TRUE(host->resumedOn.empty());
    // Set between frames 5 and 6, so the wait ends on frame 6.
    ready = true;
    engine.Frame();
    EXPECT_EQ(host->resumedOn, (std::vector<uint64_t>{6}));
}

TEST_F(RoutineTest, RoutineStopsWithItsHost) {
    host->StartRoutine(host->WaitFrames(100));
    engine.RunFrames(2);
    engine.Destroy(host->gameObject());
    // The routine has most of its 100 waits left, so only the loss of its host can bring the count
    // to zero.
    engine.Frame();
    EXPECT_EQ(engine.routines().LiveCount(), 0u);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesAndStopRoutineStopsOne) {
    auto first = host->StartRoutine(host->WaitFrames(100));
    host->StartRoutine(host->WaitFrames(100));
    // The handle picks out one of two identical routines, and the count drops at once, with no
    // frame in between. Deactivating the object below acts just as promptly on the other.
    host->StopRoutine(first);
    EXPECT_EQ(engine.routines().LiveCount(), 1u);
    host->gameObject()->SetActive(false);
    EXPECT_EQ(engine.routines().LiveCount(), 0u);
    EXPECT_FALSE(host->StartRoutine(host->WaitFrames(1))) << "an inactive host starts nothing";
}

}  // namespace
}  // namespace engine
