/*
 * Covers the ranges and repeatability of the random generator, and the platform services in a form
 * that records what it is asked. The generator is shared static state, so the tests seed it before
 * drawing. The platform tests make an Engine first and then reach Platform and AndroidBridge
 * through Current(), checking the order in which components and hooks hear of a focus change and
 * how many bridge calls are kept.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Random.h"
#include "Engine/Platform/Platform.h"

namespace engine {
namespace {

TEST(Random, IntegerRangesExcludeTheTopAndFloatRangesReachBothEnds) {
    Random::InitState(7);
    std::set<int> seen;
    // With five possible values, -2 to 2, 2000 draws leave practically no chance of missing one,
    // so five distinct values show that both ends are reached.
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(Random::Range(4, 4), 4) << "an empty range gives its bottom";
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 2000; ++i) {
        const float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
}

TEST(Random, ASeedRepeatsTheSequence) {
    auto draw = [] {
        std::vector<float> values;
        // Integer and float draws are mixed, so both have to follow the seed.
        for (int i = 0; i < 50; ++i)
            values.push_back(Random::Range(0, 1000) + Random::Value());
        return values;
    };
    Random::InitState(123);
    const auto first = draw();
    Random::InitState(123);
    EXPECT_EQ(draw(), first);
    Random::InitState(124);
    EXPECT_NE(draw(), first);
}

// Writes both kinds of callback into one list, so their relative order can be compared.
class FocusListener : public Component {
    ENGINE_COMPONENT(FocusListener)
  public:
    std::vector<std::string> heard;
    void OnApplicationFocus(bool focused) override { heard.push_back(focused ? "focus" : "blur"); }
    void OnApplicationPause(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
};

TEST(Platform, RecordsWhatItIsAskedAndTellsComponentsOfFocusChanges) {
    Engine engine;
    auto* listener = engine.CreateObject("L")->AddComponent<FocusListener>();
    auto* hidden = engine.CreateObject("H")->AddComponent<FocusListener>();
    hidden->gameObject()->SetActive(false);
    Platform::Current().OpenURL("mailto:someone@example.com");
    EXPECT_EQ(Platform::Current().openedUrls,
              (std::vector<std::string>{"mailto:someone@example.com"}));
    std::vector<std::string> hooked;
    // Noting how much the listener has heard by now proves the order: 2 means blur and pause had
    // already reached it.
    engine.AddFocusHook([&](bool focused) {
        // The engine's own services act after the game has had its say (and saved its state).
        hooked.push_back(std::string(focused ? "focus" : "blur") + " after " +
                         std::to_string(listener->heard.size()));
    });
    Platform::Current().SetFocus(false);
    // Repeating the current state must add nothing to either list; just the change itself is told.
    Platform::Current().SetFocus(false);
    Platform::Current().SetFocus(true);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"blur", "pause", "focus", "resume"}));
    EXPECT_EQ(hooked, (std::vector<std::string>{"blur after 2", "focus after 4"}));
    EXPECT_TRUE(hidden->heard.empty());

    auto& bridge = AndroidBridge::Current();
    bridge.Vibrate(15);
    bridge.Cancel();
    bridge.RequestPermission("android.permission.READ_PHONE_STATE");
    EXPECT_EQ(bridge.TakeCalls(),
              (std::vector<std::string>{"vibrate 15", "cancel",
                                        "requestPermission android.permission.READ_PHONE_STATE"}));
    EXPECT_TRUE(bridge.TakeCalls().empty());
}

TEST(Platform, BridgeKeepsTheLatestCallsOfALongRun) {
    Engine engine;
    auto& bridge = AndroidBridge::Current();
    // With 250 calls more than are kept, calls 0 to 249 are dropped and number 250 becomes the
    // oldest.
    const size_t made = AndroidBridge::kKeptCalls + 250;
    for (size_t i = 0; i < made; ++i)
        bridge.Vibrate(static_cast<long>(i));
    ASSERT_EQ(bridge.calls().size(), AndroidBridge::kKeptCalls);
    EXPECT_EQ(bridge.droppedCalls(), 250u);
    EXPECT_EQ(bridge.calls().front(), "vibrate 250") << "the oldest calls make room";
    const auto taken = bridge.TakeCalls();
    EXPECT_EQ(taken.back(), "vibrate " + std::to_string(made - 1));
    // TakeCalls emptied the list, so the next call stands alone in it.
    bridge.Cancel();
    EXPECT_EQ(bridge.TakeCalls(), (std::vector<std::string>{"cancel"}));
}

}  // namespace
}  // namespace engine
