/*
 * Checks what a single tween writes and on which frame: end values, delay, ease, loops, time
 * scale, and the special paths of jumps, rotations, fades and text. Most tests use a linear ease,
 * so that the expected value on a frame follows from simple division. Game code's Update runs
 * before the tween step of a frame and Draw runs after it, which decides whether a new tween moves
 * in the frame that made it. End values are mostly compared exactly, since a finished tween has to
 * hold its end value and not a rounded blend close to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Tween/Tween.h"
#include "Engine/UI/Graphic.h"

namespace engine {
namespace {

// Frames of the manual clock are 1/60 s, so 30 frames are 0.5 s of game time.

// Runs a callback on its first Update, to make tweens the way game code does.
class Starter : public Component {
    ENGINE_COMPONENT(Starter)
  public:
    std::function<void()> onFirstUpdate;
    void Update() override {
        // Empties the member before the call, so the callback runs once and could even set a new
        // one for the next Update.
        if (onFirstUpdate)
            std::exchange(onFirstUpdate, {})();
    }
};

// A scene with a root object, a child under a turned and scaled parent, a label and an image.
// Start values are ones where a blend a + (b - a) * 1 misses b in float arithmetic.
struct Stage {
    // Comes first because the members below are created through it.
    Engine engine;
    GameObject* coin = engine.CreateObject("Coin");
    GameObject* parent = engine.CreateObject("Parent");
    GameObject* child = engine.CreateObject("Child", &parent->transform());
    Text* label = coin->AddComponent<Text>();
    Image* image = coin->AddComponent<Image>();
    float number = 0;

    // The parent's turn and scale make local and world values differ for the child. A local tween
    // that wrote world values by mistake would miss its end.
    Stage() {
        coin->transform().SetPosition({2.7f, -2.3f, 1.1f});
        coin->transform().SetLocalScale({2.7f, -2.3f, 1.1f});
        parent->transform().SetLocalEulerAngles({0, 30, 0});
        parent->transform().SetLocalScale({2, 2, 2});
        child->transform().SetLocalPosition({-2.3f, 2.7f, 1.1f});
        child->transform().SetLocalEulerAngles({20.7f, 0, 0});
        image->color = {0.2f, 0.4f, 0.6f, 0.7f};
        label->text = "Welcome back";
    }
    Transform& coinT() { return coin->transform(); }
    Transform& childT() { return child->transform(); }
};

// One row of the table of tween kinds: how to start the tween on a fresh Stage, and an exact test
// for its end state. The name only labels failures.
struct EndCase {
    const char* name;
    std::function<Tween(Stage&)> start;
    std::function<bool(Stage&)> atEnd;
};

const Vector3 kEnd{0.1f, 0.3f, 0.35f};
// 38 characters in 30 frames are more than one per frame, so the text cannot be complete on frame
// 29 however the count is rounded.
const std::string kLongText = "Coins collected today: 120, well done!";

// Each start uses a duration of 0.5 s, because the test that walks this table expects the end on
// frame 30. A new tween kind needs a row here to be covered.
std::vector<EndCase> EndCases() {
    return {
        {"Move", [](Stage& s) { return Tweens::Move(s.coinT(), kEnd, 0.5f); },
         [](Stage& s) { return s.coinT().position() == kEnd; }},
        {"LocalMove", [](Stage& s) { return Tweens::LocalMove(s.childT(), kEnd, 0.5f); },
         [](Stage& s) { return s.childT().localPosition() == kEnd; }},
        {"MoveY", [](Stage& s) { return Tweens::MoveY(s.coinT(), 0.1f, 0.5f); },
         [](Stage& s) {
             // Only y is tweened, so x and z must still be the start values from Stage.
             return s.coinT().position() == Vector3{2.7f, 0.1f, 1.1f};
         }},
        {"Rotate",
         [](Stage& s) {
             return Tweens::Rotate(s.coinT(), {10.3f, 370.5f, -45}, 0.5f);
         },
         [](Stage& s) {
             // 370.5 and 10.5 degrees are the same turn, so the end is compared in the form that
             // NormalizeEuler gives. The coin has no parent, which makes its local angles equal to
             // its world angles.
             return s.coinT().localEulerAngles() == NormalizeEuler({10.3f, 370.5f, -45});
         }},
        {"LocalRotate",
         [](Stage& s) {
             return Tweens::LocalRotate(s.childT(), {0.3f, -90, 0.7f}, 0.5f);
         },
         [](Stage& s) {
             return s.childT().localEulerAngles() == NormalizeEuler({0.3f, -90, 0.7f});
         }},
        {"Scale", [](Stage& s) { return Tweens::Scale(s.coinT(), kEnd, 0.5f); },
         [](Stage& s) { return s.coinT().localScale() == kEnd; }},
        {"ScaleUniform", [](Stage& s) { return Tweens::Scale(s.coinT(), 0.2f, 0.5f); },
         [](Stage& s) {
             return s.coinT().localScale() == Vector3{0.2f, 0.2f, 0.2f};
         }},
        {"Fade", [](Stage& s) { return Tweens::Fade(*s.image, 0.1f, 0.5f); },
         [](Stage& s) {
             // The first three channels are the ones Stage set, as a fade may write the alpha
             // alone.
             return s.image->color == Color{0.2f, 0.4f, 0.6f, 0.1f};
         }},
        {"ColorTo",
         [](Stage& s) {
             return Tweens::ColorTo(*s.image, {0.7f, 0.1f, 0.35f, 0.2f}, 0.5f);
         },
         [](Stage& s) {
             return s.image->color == Color{0.7f, 0.1f, 0.35f, 0.2f};
         }},
        {"Number",
         [](Stage& s) { return Tweens::Number(2.7f, 0.2f, 0.5f, [&s](float v) { s.number = v; }); },
         [](Stage& s) { return s.number == 0.2f; }},
        {"TextTo", [](Stage& s) { return Tweens::TextTo(*s.label, kLongText, 0.5f); },
         [](Stage& s) { return s.label->text == kLongText; }},
        {"Jump", [](Stage& s) { return Tweens::Jump(s.coinT(), kEnd, 1.5f, 2, 0.5f); },
         [](Stage& s) { return s.coinT().position() == kEnd; }},
        {"LocalJump", [](Stage& s) { return Tweens::LocalJump(s.childT(), kEnd, 1.5f, 1, 0.5f); },
         [](Stage& s) { return s.childT().localPosition() == kEnd; }},
    };
}

// Checks frame 29 as well as frame 30, so a tween that arrives a frame early fails just like one
// that arrives late.
TEST(TweenEndValues, EveryKindLandsExactlyOnItsEndAtItsDuration) {
    for (const auto& c : EndCases()) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since the tweens change the values that the next case would
        // start from.
        Stage stage;
        int completions = 0;
        Tween tween = c.start(stage).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
        stage.engine.RunFrames(29);
        EXPECT_FALSE(c.atEnd(stage));
        EXPECT_EQ(completions, 0);
        stage.engine.Frame();
        EXPECT_TRUE(c.atEnd(stage));
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(tween.IsComplete());
        EXPECT_FALSE(tween.IsActive());
        // Ten more frames show that a finished tween neither writes again nor completes a second
        // time.
        stage.engine.RunFrames(10);
        EXPECT_TRUE(c.atEnd(stage));
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
}

class TweenTest : public ::testing::Test {
  protected:
    Engine engine;
    GameObject* coin = engine.CreateObject("Coin");
    Transform& t = coin->transform();
    float value = -1;
    // The setter keeps a reference, so the target has to live as long as the tween can still write
    // to it.
    std::function<void(float)> Into(float& target) {
        return [&target](float v) { target = v; };
    }
};

// The tween is made during Update of frame 1 and already shows 1/60 when that frame is drawn.
// Frame 1 therefore counts as its first step, and a duration of 1 s ends on frame 60 and not 61.
TEST_F(TweenTest, TweenMadeInUpdateAdvancesInThatFramesTweenStep) {
    std::vector<float> seenInUpdate, seenInDraw;
    uint64_t completedOn = 0;
    coin->AddComponent<Starter>()->onFirstUpdate = [&] {
        Tweens::Number(0, 1, 1, Into(value)).SetEase(Ease::Linear).OnComplete([&] {
            completedOn = Time::Frame();
        });
    };
    engine.AddFrameHook(FrameStep::Draw, [&] { seenInDraw.push_back(value); });
    engine.Frame();
    ASSERT_EQ(seenInDraw.size(), 1u);
    EXPECT_NEAR(seenInDraw[0], 1.0f / 60, 1e-6);
    engine.RunFrames(58);
    EXPECT_EQ(completedOn, 0u);
    engine.Frame();
    EXPECT_EQ(completedOn, 60u);
    EXPECT_EQ(value, 1.0f);
}

// The opposite of a tween made in Update: the tween step is already under way, so the new tween
// sits out frame 30 and has its first write on frame 31. It is counted as active in the meantime.
TEST_F(TweenTest, TweenMadeInATweenCallbackStartsInTheNextFrame) {
    std::vector<uint64_t> setOn;
    Tweens::Delay(0.5f, [&] {
        Tweens::Number(0, 1, 1, [&](float v) {
            value = v;
            setOn.push_back(Time::Frame());
        }).SetEase(Ease::Linear);
    });
    engine.RunFrames(30);
    EXPECT_TRUE(setOn.empty());
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    engine.Frame();
    ASSERT_EQ(setOn.size(), 1u);
    EXPECT_EQ(setOn[0], 31u);
    EXPECT_NEAR(value, 1.0f / 60, 1e-6);
}

// The delay covers 15 frames. After the object is moved to x = -1 on frame 10, the tween has to
// run from -1 to 1, which puts it at 0 half way, on frame 30. A start value read at creation would
// give 0.5 there.
TEST_F(TweenTest, DelayPassesBeforeTheStartValueIsRead) {
    int updates = 0;
    uint64_t completedOn = 0;
    Tweens::Move(t, {1, 0, 0}, 0.5f)
        .SetDelay(0.25f)
        .SetEase(Ease::Linear)
        .OnUpdate([&] { ++updates; })
        .OnComplete([&] { completedOn = Time::Frame(); });
    engine.RunFrames(10);
    // Something else moves the object while the tween waits: the tween starts from there.
    t.SetPosition({-1, 0, 0});
    engine.RunFrames(4);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(t.position(), (Vector3{-1, 0, 0}));
    engine.RunFrames(16);  // 0.25 s of delay and 0.25 s of play
    EXPECT_NEAR(t.position().x, 0, 1e-5);
    engine.RunFrames(14);
    EXPECT_EQ(completedOn, 0u);
    engine.Frame();
    EXPECT_EQ(completedOn, 45u);
    EXPECT_EQ(t.position(), (Vector3{1, 0, 0}));
}

TEST_F(TweenTest, DelayCallbackFiresOnTheFrameItsTimeIsReached) {
    uint64_t firedOn = 0;
    Tweens::Delay(0.5f, [&] { firedOn = Time::Frame(); });
    engine.RunFrames(29);
    EXPECT_EQ(firedOn, 0u);
    engine.Frame();
    EXPECT_EQ(firedOn, 30u);
}

// OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, where a linear ease would give 0.5.
TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    Tweens::Number(0, 1, 1, Into(value));
    engine.RunFrames(30);
    EXPECT_NEAR(value, 0.75f, 1e-5);
}

// One loop setting with the values expected on the way. Frames in valueAtFrame must ascend and
// stay below completesOn, because the test runs only the difference from one to the next.
struct LoopCase {
    const char* name;
    LoopType type;
    int loops;
    std::vector<std::pair<int, float>> valueAtFrame;
    int completesOn;
    float endValue;
};

// A pass lasts 30 frames. On an inner border the value belongs to the next pass, so a restart
// shows 0 on frame 30 while a yoyo shows 1. After the last pass there is no next one and the end
// value stays: 1 for a restart or an odd yoyo, 0 for an even yoyo.
TEST_F(TweenTest, LoopsPlayTheirCountAndCompleteAfterTheLast) {
    const std::vector<LoopCase> cases = {
        {"restart twice", LoopType::Restart, 2, {{15, 0.5f}, {30, 0}, {45, 0.5f}}, 60, 1},
        {"yoyo twice", LoopType::Yoyo, 2, {{15, 0.5f}, {30, 1}, {45, 0.5f}}, 60, 0},
        {"yoyo three times", LoopType::Yoyo, 3, {{45, 0.5f}, {60, 0}, {75, 0.5f}}, 90, 1},
        {"restart three times", LoopType::Restart, 3, {{60, 0}, {75, 0.5f}}, 90, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A second engine beside the one of the fixture. Only this one is advanced, so its frame
        // count starts at zero for each case.
        Engine local;
        float v = -1;
        uint64_t completedOn = 0;
        int completions = 0;
        Tweens::Number(0, 1, 0.5f, Into(v))
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] {
                ++completions;
                completedOn = Time::Frame();
            });
        int frame = 0;
        for (auto [at, expected] : c.valueAtFrame) {
            local.RunFrames(at - frame);
            frame = at;
            EXPECT_NEAR(v, expected, 1e-5) << "frame " << at;
        }
        // Stops one frame short of the end to show that nothing completes early.
        local.RunFrames(c.completesOn - 1 - frame);
        EXPECT_EQ(completions, 0);
        // One frame to complete, then 30 more, the length of a full pass, in which an extra loop
        // or a second completion would show.
        local.RunFrames(31);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(completedOn, static_cast<uint64_t>(c.completesOn));
        EXPECT_EQ(v, c.endValue);
    }
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilled) {
    bool completed = false;
    // Both start outside the range of the tween, so the first value seen replaces them.
    float low = 2, high = -1;
    Tween tween = Tweens::Number(0, 1, 0.5f, Into(value))
                      .SetEase(Ease::Linear)
                      .SetLoops(-1, LoopType::Yoyo)
                      .OnComplete([&] { completed = true; });
    // 600 frames are 10 s, or 20 passes. The extremes show that the value neither drifts past its
    // ends nor stops short of them.
    for (int i = 0; i < 600; ++i) {
        engine.Frame();
        low = std::min(low, value);
        high = std::max(high, value);
    }
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_NEAR(low, 0, 1e-4);
    EXPECT_NEAR(high, 1, 1e-4);
    tween.Kill();
    const float frozen = value;
    engine.RunFrames(20);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_EQ(value, frozen);
}

// At half speed a frame adds 1/120 s, so 0.5 s takes 60 frames and frame 30 is half way. At a
// scale of 0 the tween still writes its start value, which replaces the 1 left by the first tween,
// but it gets no further.
TEST_F(TweenTest, TimeScaleStretchesTweens) {
    Time::SetTimeScale(0.5);
    bool completed = false;
    Tweens::Number(0, 1, 0.5f, Into(value)).SetEase(Ease::Linear).OnComplete([&] {
        completed = true;
    });
    engine.RunFrames(30);
    EXPECT_NEAR(value, 0.5f, 1e-5);
    engine.RunFrames(29);
    EXPECT_FALSE(completed);
    engine.Frame();
    EXPECT_TRUE(completed);
    Time::SetTimeScale(0);
    Tween paused = Tweens::Number(0, 1, 0.5f, Into(value));
    engine.RunFrames(100);
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(paused.IsActive());
}

TEST_F(TweenTest, JumpRisesPowerAboveTheStraightLineAtEachHopsMiddle) {
    t.SetPosition({0, 0, 0});
    // The straight line from start to end is y = x / 2; the arc's height is measured from it.
    float highest = -100;
    Tweens::Jump(t, {2, 1, 0}, 3, 1, 1).SetEase(Ease::Linear).OnUpdate([&] {
        // Subtracting x / 2 removes the slope of the straight line and leaves only the height of
        // the arc.
        highest = std::max(highest, t.position().y - t.position().x / 2);
    });
    engine.RunFrames(30);
    EXPECT_NEAR(t.position().x, 1, 1e-5);
    EXPECT_NEAR(t.position().y, 0.5f + 3, 1e-4);
    engine.RunFrames(30);
    EXPECT_NEAR(highest, 3, 1e-4);
    EXPECT_EQ(t.position(), (Vector3{2, 1, 0}));

    t.SetPosition({0, 0, 0});
    // Two hops share the second, so their tops fall on frames 15 and 45. The line contributes 0.25
    // and 0.75 there, on top of the power of 2.
    Tweens::Jump(t, {0, 1, 0}, 2, 2, 1).SetEase(Ease::Linear);
    engine.RunFrames(15);
    EXPECT_NEAR(t.position().y, 0.25f + 2, 1e-4);
    engine.RunFrames(15);
    EXPECT_NEAR(t.position().y, 0.5f, 1e-4);  // touches down between the hops
    engine.RunFrames(15);
    EXPECT_NEAR(t.position().y, 0.75f + 2, 1e-4);
}

TEST_F(TweenTest, RotateTurnsEachAxisTheShortWayAndWorldRotationHonoursTheParent) {
    // From 10 to 350 the short way is -20 degrees and from 350 to 10 it is +20. A quarter of the
    // way gives 10 - 5 = 5 and 350 + 5 = 355, where plain interpolation would give 95 and 265.
    t.SetLocalEulerAngles({10, 350, 0});
    Tweens::LocalRotate(t, {350, 10, 0}, 1).SetEase(Ease::Linear);
    engine.RunFrames(15);
    EXPECT_NEAR(t.localEulerAngles().x, 5, 1e-3);
    EXPECT_NEAR(t.localEulerAngles().y, 355, 1e-3);

    GameObject* parent = engine.CreateObject("Parent");
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    GameObject* child = engine.CreateObject("Child", &parent->transform());
    // The target is a world angle. Under a parent turned by 90 degrees, the local angle has to end
    // at 180 - 90 = 90.
    Tweens::Rotate(child->transform(), {0, 180, 0}, 0.5f);
    engine.RunFrames(30);
    EXPECT_NEAR(child->transform().eulerAngles().y, 180, 1e-3);
    EXPECT_NEAR(child->transform().localEulerAngles().y, 90, 1e-3);
}

TEST_F(TweenTest, FadeChangesOnlyTheAlpha) {
    auto* image = coin->AddComponent<Image>();
    image->color = {0.2f, 0.4f, 0.6f, 1};
    Tweens::Fade(*image, 0, 0.5f).SetEase(Ease::Linear);
    engine.RunFrames(15);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-5);
    EXPECT_EQ(image->color.g, 0.4f);
    // Other code recolours the image in the middle of the fade. The red must survive to the end,
    // so the fade has to take the current colour on each step and not one stored at its start.
    image->color = {1, 0, 0, image->color.a};
    engine.RunFrames(15);
    EXPECT_EQ(image->color, (Color{1, 0, 0, 0}));
}

// Texts expected on given frames of a tween that lasts 60 frames. The frames must ascend, as the
// test runs only the steps in between.
struct TextCase {
    const char* start;
    const char* end;
    std::vector<std::pair<int, const char*>> shownAtFrame;
};

// The number of characters shown follows the progress: 12 of 60 frames is a fifth of "Hello", so
// one letter. A start that is no prefix of the end is cleared on the first step, which is why
// "Old" is gone on frame 1. "Grüße" has 5 characters in 7 bytes, and frame 36 shows 3 of them.
TEST_F(TweenTest, TextToWritesCharacterByCharacter) {
    const std::vector<TextCase> cases = {
        {"", "Hello", {{12, "H"}, {48, "Hell"}, {60, "Hello"}}},
        // A start that is a prefix stays; only the rest is written.
        {"Score: ", "Score: 120", {{1, "Score: "}, {20, "Score: 1"}, {60, "Score: 120"}}},
        {"Old", "New!", {{1, ""}, {30, "Ne"}, {60, "New!"}}},
        // Characters, not bytes: a cut never splits one.
        {"", "Grüße", {{36, "Grü"}, {60, "Grüße"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        Engine local;
        auto* label = local.CreateObject("Label")->AddComponent<Text>();
        label->text = c.start;
        Tweens::TextTo(*label, c.end, 1).SetEase(Ease::Linear);
        int frame = 0;
        for (auto [at, shown] : c.shownAtFrame) {
            local.RunFrames(at - frame);
            frame = at;
            EXPECT_EQ(label->text, shown) << "frame " << at;
        }
    }
}

// NaN and a negative delay both count as 0, so the tween completes on its first step with its end
// value. Each of the two inputs logs its own warning.
TEST_F(TweenTest, HostileTimesBecomeZeroWithAWarning) {
    Log::SetEcho(false);
    Log::Capture capture;
    bool completed = false;
    Tweens::Number(0, 1, std::nanf(""), Into(value)).SetDelay(-3).OnComplete([&] {
        completed = true;
    });
    engine.Frame();
    Log::SetEcho(true);
    EXPECT_TRUE(completed);
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "duration"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "delay"));
}

}  // namespace
}  // namespace engine
