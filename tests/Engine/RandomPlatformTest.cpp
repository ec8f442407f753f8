/*
 * Checks the seeded random source, the Platform object and the Android bridge, the last two by
 * reading back what they record. Both are reached through Current(): openedUrls holds the
 * addresses asked for, and TakeCalls hands over the bridge's calls and empties its list. A focus
 * change travels from SetFocus to active components first and then to the engine's focus hooks.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Platform/Platform.h"

namespace engine {
namespace {

TEST(Random, IntegerRangesExcludeTheTopAndFloatRangesReachBothEnds) {
    Random::InitState(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    // Five values can come out, -2 to 2, and 2000 draws make it practically certain that each one
    // appears.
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
    // Each entry mixes an integer draw with a float draw, so the seed has to govern both kinds for
    // a repeat to match.
    auto draw = [] {
        std::vector<float> values;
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
    engine.AddFocusHook([&](bool focused) {
        // The engine's own services act after the game has had its say (and saved its state).
        hooked.push_back(std::string(focused ? "focus" : "blur") + " after " +
                         std::to_string(listener->heard.size()));
    });
    Platform::Current().SetFocus(false);
    // Setting the state it already has must tell nobody: the expected list holds one blur and one
    // pause for these two calls.
    Platform::Current().SetFocus(false);
    Platform::Current().SetFocus(true);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"blur", "pause", "focus", "resume"}));
    // The number is how many callbacks the listener had heard when the hook ran: blur and pause
    // make 2, focus and resume make 4, so the hook came after both each time.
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
    // Calls 0 to 249 go over the limit and are dropped, which leaves "vibrate 250" at the front
    // and the last call made at the back.
    const size_t made = AndroidBridge::kKeptCalls + 250;
    for (size_t i = 0; i < made; ++i)
        bridge.Vibrate(static_cast<long>(i));
    ASSERT_EQ(bridge.calls().size(), AndroidBridge::kKeptCalls);
    EXPECT_EQ(bridge.droppedCalls(), 250u);
    EXPECT_EQ(bridge.calls().front(), "vibrate 250") << "the oldest calls make room";
    const auto taken = bridge.TakeCalls();
    EXPECT_EQ(taken.back(), "vibrate " + std::to_string(made - 1));
    bridge.Cancel();
    EXPECT_EQ(bridge.TakeCalls(), (std::vector<std::string>{"cancel"}));
}

}  // namespace
}  // namespace engine

namespace {

TEST(Platform, OpensWebPagesAndMailOnlyAndRecordsEveryAddress) {
    engine::Engine engine;
    engine::Platform& platform = engine::Platform::Current();
    std::vector<std::string> handed;
    // This opener says yes to whatever reaches it, so a false from OpenURL in the table below
    // comes from the address check.
    platform.opener = [&](const std::string& url) {
        handed.push_back(url);
        return true;
    };
    engine::Log::Capture log;
    struct Case {
        const char* url;
        bool opened;
    };
    // The scheme is matched without regard to case, and plain http passes here only for hosts on
    // this machine. The host has to match whole: a loopback number may be just the start of a
    // longer name, or a user name before an @ with the real host after it. A line break inside an
    // address and an empty address are refused too.
    const Case cases[] = {
        {"https://pay.example.com/checkout?x=1", true},
        {"HTTPS://example.com", true},
        {"mailto:help@example.com?subject=Help", true},
        {"http://127.0.0.1:8080/checkout/abc", true},
        {"http://localhost/x", true},
        {"http://example.com/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://127.0.0.1@example.com/", false},
        {"market://details?id=game", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.com/\nrm", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform.OpenURL(c.url), c.opened) << c.url;
    std::vector<std::string> expected, asked;
    for (const Case& c : cases) {
        asked.push_back(c.url);
        if (c.opened)
            expected.push_back(c.url);
    }
    EXPECT_EQ(handed, expected) << "only allowed addresses reach the desktop";
    EXPECT_EQ(platform.openedUrls, asked) << "every address asked for is recorded";
    // Thirteen cases less the five allowed ones leave eight refusals.
    size_t refusals = 0;
    for (const auto& line : log.Lines())
        refusals += line.text.find("Not opening") != std::string::npos;
    EXPECT_EQ(refusals, 8u) << "one line for each refused address";

    // The address passes the check, so the false is the opener's own answer handed back.
    platform.opener = [](const std::string&) { return false; };
    EXPECT_FALSE(platform.OpenURL("https://example.com")) << "the desktop could not open it";
}

}  // namespace
