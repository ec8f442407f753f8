/*
 * Throws a type that does not derive from std::exception out of the places where the engine calls
 * user code: frame hooks, component callbacks, routines, wait conditions, tweens and UI listeners.
 * Each case gets a fresh Engine, arms one throw, runs six frames and then loads a scene. An
 * innocent Counter next to the Thrower shows that the rest of the frame still ran. The case's name
 * doubles as the switch for the component callbacks, through the static Thrower::throwIn.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Tween/Tween.h"
#include "Engine/UI/UiEvent.h"

namespace engine {
namespace {

// Not a std::exception: what a careless callback, or a library of another house, may throw.
struct Oddity {};
[[noreturn]] void ThrowOddity() {
    throw Oddity{};
}

// Throws from the callback the running case names.
class Thrower : public Component {
    ENGINE_COMPONENT(Thrower)
  public:
    // Static because Awake and OnEnable may run while AddComponent is still at work, before the
    // test holds a pointer to set anything on.
    inline static std::string throwIn;
    void Awake() override { ThrowIf("Awake"); }
    void OnEnable() override { ThrowIf("OnEnable"); }
    void Start() override { ThrowIf("Start"); }
    void Update() override { ThrowIf("Update"); }
    void ThrowIf(const char* callback) {
        // Case names such as "routine" match no callback, so in those cases the component itself
        // stays quiet.
        if (throwIn == callback)
            ThrowOddity();
    }
    Routine ThrowsAfterAFrame() {
        co_await NextFrame{};
        ThrowOddity();
    }
    Routine WaitsOnAThrowingCondition() {
        // The lambda needs its explicit bool return type, as its body never returns a value to
        // deduce one from.
        co_await WaitUntil{[]() -> bool { ThrowOddity(); }};
        ++resumed;
    }
    // Stays 0 as long as a condition that throws is not taken for one that came true.
    int resumed = 0;
};

class Counter : public Component {
    ENGINE_COMPONENT(Counter)
  public:
    void Update() override { ++updates; }
    int updates = 0;
};

TEST(GuardedCall, ANonStandardThrowFromAnyCallbackIsLoggedAndFramesGoOn) {
    struct Case {
        const char* kind;
        std::function<void(Engine&, Thrower&)> arm;
    };
    // A null arm means that throwIn alone sets off the throw.
    const Case cases[] = {
        {"Deliver hook",
         [](Engine& e, Thrower&) { e.AddFrameHook(FrameStep::Deliver, ThrowOddity); }},
        {"EndOfFrame hook",
         [](Engine& e, Thrower&) { e.AddFrameHook(FrameStep::EndOfFrame, ThrowOddity); }},
        {"Awake", nullptr},
        {"OnEnable", nullptr},
        {"Start", nullptr},
        {"Update", nullptr},
        {"routine", [](Engine&, Thrower& t) { (void)t.StartRoutine(t.ThrowsAfterAFrame()); }},
        {"wait condition",
         [](Engine&, Thrower& t) { (void)t.StartRoutine(t.WaitsOnAThrowingCondition()); }},
        {"tween callback", [](Engine&, Thrower& t) { Tweens::Delay(0.01f, ThrowOddity, &t); }},
        {"tween setter",
         [](Engine&, Thrower&) { Tweens::Number(0, 1, 0.05f, [](float) { ThrowOddity(); }); }},
        {"UI listener",
         [](Engine& e, Thrower&) {
             // The listener is invoked from inside an Input hook, so the throw happens during a
             // frame.
             e.AddFrameHook(FrameStep::Input, [] {
                 UiEvent<> clicked;
                 clicked.AddListener(ThrowOddity);
                 clicked.Invoke();
             });
         }},
    };
    Log::SetEcho(false);
    for (const auto& c : cases) {
        Log::Capture capture;
        Engine engine;
        bool built = false;
        engine.AddScene("Next", [&](Engine& e) {
            e.CreateObject("Built");
            built = true;
        });
        // Has to be set before AddComponent, or the Awake and OnEnable cases could miss their
        // moment.
        Thrower::throwIn = c.kind;
        Thrower* thrower = engine.CreateObject("Thrower")->AddComponent<Thrower>();
        Counter* counter = engine.CreateObject("Counter")->AddComponent<Counter>();
        if (c.arm)
            c.arm(engine, *thrower);
        engine.RunFrames(6);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "non-standard")) << c.kind;
        // A throw that skipped the end of the frame would leave this flag set.
        EXPECT_FALSE(engine.InFrame()) << c.kind;
        EXPECT_EQ(counter->updates, 6) << c.kind << ": every frame ran to its end";
        EXPECT_EQ(thrower->resumed, 0) << c.kind;
        engine.LoadScene("Next");
        EXPECT_TRUE(built) << c.kind << ": a scene loads after the throw";
        EXPECT_NE(engine.Find("Built"), nullptr) << c.kind;
    }
    // The static outlives this test, so it is cleared for whatever uses Thrower next.
    Thrower::throwIn.clear();
    Log::SetEcho(true);
}

}  // namespace
}  // namespace engine
