/*
 * Checks how a Sequence lays its steps on one timeline and plays them. The builder calls fix when
 * each step starts, and from then on the children advance only as the sequence does, through its
 * delay, loops and kills. Tests read the outcome from events stamped with the frame number and
 * from the frame on which each named number was first written, so a step that is a single frame
 * early or late fails. Sixty frames make one second, which turns a planned time of 0.75 s into
 * frame 45.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Tween/Tween.h"

namespace engine {
namespace {

// Frames of the manual clock are 1/60 s, so 30 frames are 0.5 s of game time.
class TweenSequenceTest : public ::testing::Test {
  protected:
    Engine engine;
    GameObject* coin = engine.CreateObject("Coin");
    Transform& t = coin->transform();
    // "name@frame" for every completion and callback, in the order they happened.
    std::vector<std::string> events;
    // The frame on which each named number was first written.
    std::map<std::string, uint64_t> firstSet;
    std::map<std::string, float> values;

    // The frame is read when the callback runs and not when Note is called.
    std::function<void()> Note(std::string what) {
        return [this, what] { events.push_back(what + "@" + std::to_string(Time::Frame())); };
    }
    // A linear number from 0 to 1, so its value is the share of its time that has passed. It
    // records its writes under the name and its end in events.
    Tween Number(const std::string& name, float seconds) {
        return Tweens::Number(0, 1, seconds,
                              [this, name](float v) {
                                  values[name] = v;
                                  // try_emplace leaves an existing entry alone, which keeps the
                                  // first frame and ignores later writes.
                                  firstSet.try_emplace(name, Time::Frame());
                              })
            .SetEase(Ease::Linear)
            .OnComplete(Note(name));
    }
};

// The timeline: a runs from 0 to 0.5 s, b from 0 to 0.25 s beside it, the callback sits at 0.5 s,
// the interval lasts until 0.75 s and c ends at 1.25 s. In frames, c is first written on 45 and
// ends on 75.
TEST_F(TweenSequenceTest, StepsRunInOrderWithTheirTimings) {
    Sequence sequence;
    sequence.Append(Number("a", 0.5f))
        .Join(Number("b", 0.25f))
        .AppendCallback(Note("callback"))
        .AppendInterval(0.25f)
        .Append(Number("c", 0.5f))
        .OnComplete(Note("sequence"));
    EXPECT_FLOAT_EQ(sequence.Duration(), 1.25f);
    engine.RunFrames(15);
    EXPECT_NEAR(values["a"], 0.5f, 1e-5);
    EXPECT_EQ(values["b"], 1.0f);
    EXPECT_FALSE(firstSet.contains("c"));
    engine.RunFrames(45);
    EXPECT_EQ(firstSet["c"], 45u);
    EXPECT_NEAR(values["c"], 0.5f, 1e-5);
    engine.RunFrames(30);
    EXPECT_EQ(events,
              (std::vector<std::string>{"b@15", "a@30", "callback@30", "c@75", "sequence@75"}));
    EXPECT_EQ(values["c"], 1.0f);
    EXPECT_TRUE(sequence.IsComplete());
}

// Join lines up with the last appended step and not with the inserted one: c starts together with
// a, not with b. PrependInterval then moves all three by 0.5 s, so a and c start on frame 30 and b
// on frame 45.
TEST_F(TweenSequenceTest, InsertJoinAndPrependIntervalPlaceSteps) {
    Sequence sequence;
    sequence.Append(Number("a", 0.5f))
        .Insert(0.25f, Number("b", 0.5f))
        .Join(Number("c", 0.25f))
        .PrependInterval(0.5f)
        .OnComplete(Note("sequence"));
    EXPECT_FLOAT_EQ(sequence.Duration(), 1.25f);
    engine.RunFrames(80);
    EXPECT_EQ(firstSet["a"], 30u);
    EXPECT_EQ(firstSet["c"], 30u);
    EXPECT_EQ(firstSet["b"], 45u);
    EXPECT_EQ(events, (std::vector<std::string>{"c@45", "a@60", "b@75", "sequence@75"}));
}

TEST_F(TweenSequenceTest, ChildrenAdvanceOnlyThroughTheirSequence) {
    Sequence sequence;
    sequence.Append(Number("a", 0.5f)).SetDelay(0.5f);
    // Only the sequence is counted. The child has been taken over by it and waits out the delay of
    // 30 frames too, where a free tween would have been written on frame 1.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    engine.RunFrames(29);
    EXPECT_FALSE(firstSet.contains("a"));
    engine.RunFrames(31);
    EXPECT_EQ(firstSet["a"], 30u);
    EXPECT_EQ(events, (std::vector<std::string>{"a@60"}));
}

// The second move reads its start, x = 1, only when its turn comes in the first pass. Later passes
// reuse the values read then, which lets the loop begin again from x = 0.
TEST_F(TweenSequenceTest, RestartLoopPutsChildrenBackOnTheirFirstStartValues) {
    Sequence sequence;
    sequence.Append(Tweens::Move(t, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::Move(t, {2, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete(Note("second")))
        .Join(Tweens::Scale(t, 3, 0.5f))
        .SetLoops(2)
        .OnComplete(Note("sequence"));
    engine.RunFrames(30);
    EXPECT_EQ(t.position().x, 1.0f);
    engine.RunFrames(15);
    EXPECT_NEAR(t.position().x, 1.5f, 1e-5);
    engine.RunFrames(15);
    // Frame 60 is both the end of pass one and the start of pass two. The completion "second@60"
    // still fires, but the values shown are already those of the new start.
    EXPECT_NEAR(t.position().x, 0, 1e-5);
    EXPECT_EQ(t.localScale(), Vector3::One());  // not yet started again, yet back at its start
    engine.RunFrames(15);
    EXPECT_NEAR(t.position().x, 0.5f, 1e-5);
    EXPECT_EQ(t.localScale(), Vector3::One());
    engine.RunFrames(45);
    EXPECT_EQ(t.position().x, 2.0f);
    EXPECT_EQ(t.localScale(), (Vector3{3, 3, 3}));
    EXPECT_EQ(events, (std::vector<std::string>{"second@60", "second@120", "sequence@120"}));
}

// On the way back the timeline position falls from 1 s to 0. Frame 75 is at 0.75 s, half way
// through the second move, and frame 105 at 0.25 s, half way through the first.
TEST_F(TweenSequenceTest, YoyoLoopPlaysTheTimelineBack) {
    Sequence sequence;
    sequence.Append(Tweens::Move(t, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::Move(t, {2, 0, 0}, 0.5f).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete(Note("sequence"));
    engine.RunFrames(60);
    EXPECT_EQ(t.position().x, 2.0f);
    engine.RunFrames(15);
    EXPECT_NEAR(t.position().x, 1.5f, 1e-5);
    engine.RunFrames(30);
    EXPECT_NEAR(t.position().x, 0.5f, 1e-5);
    engine.RunFrames(15);
    EXPECT_EQ(t.position().x, 0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"sequence@120"}));
}

// The inner sequence takes its own length of 0.5 s on the outer timeline. Its trailing callback
// belongs to its end, so it fires on frame 60 before the outer sequence completes.
TEST_F(TweenSequenceTest, NestedSequencePlaysInsideItsParent) {
    Sequence inner;
    inner.Append(Number("b", 0.5f)).AppendCallback(Note("inner callback"));
    Sequence outer;
    outer.Append(Number("a", 0.5f)).Append(inner).OnComplete(Note("outer"));
    EXPECT_FLOAT_EQ(outer.Duration(), 1.0f);
    engine.RunFrames(60);
    EXPECT_EQ(firstSet["b"], 30u);
    EXPECT_EQ(events, (std::vector<std::string>{"a@30", "b@60", "inner callback@60", "outer@60"}));
}

TEST_F(TweenSequenceTest, KillOfASequenceStopsOrCompletesItsChildren) {
    Tween a = Number("a", 0.5f);
    Sequence stopped;
    stopped.Append(a).Append(Number("b", 0.5f));
    Sequence completed;
    completed.Append(Number("c", 0.5f))
        .AppendCallback(Note("callback"))
        .Append(Number("d", 0.5f))
        .OnComplete(Note("completed"));
    engine.RunFrames(10);
    stopped.Kill();
    // Completing plays the remaining steps in timeline order within this one call, callbacks
    // included, which is why the four events all carry frame 10.
    completed.Kill(true);
    EXPECT_FALSE(a.IsActive());
    EXPECT_EQ(values["c"], 1.0f);
    EXPECT_EQ(values["d"], 1.0f);
    engine.RunFrames(60);
    EXPECT_FALSE(firstSet.contains("b"));
    EXPECT_EQ(events, (std::vector<std::string>{"c@10", "callback@10", "d@10", "completed@10"}));
}

// Kill finds the child by its target and counts 1, as the sequence itself is not a match. The
// sequence keeps its timing and completes on frame 30 without the killed step.
TEST_F(TweenSequenceTest, KillByTargetReachesIntoSequences) {
    GameObject* other = engine.CreateObject("Other");
    Sequence sequence;
    sequence.Append(Tweens::Move(t, {1, 0, 0}, 0.5f).OnComplete(Note("coin")))
        .Join(Tweens::Move(other->transform(), {1, 0, 0}, 0.5f).OnComplete(Note("other")))
        .OnComplete(Note("sequence"));
    engine.RunFrames(10);
    EXPECT_EQ(Tweens::Kill(coin), 1);
    const Vector3 at = t.position();
    engine.RunFrames(30);
    EXPECT_EQ(t.position(), at);
    EXPECT_EQ(other->transform().position(), (Vector3{1, 0, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"other@30", "sequence@30"}));
}

// The dead step keeps its time slot. The number after it still starts at 0.5 s and ends on frame
// 60, and only the completion of the dead step is missing.
TEST_F(TweenSequenceTest, DestroyedChildTargetIsPassedOverAndTheSequenceGoesOn) {
    GameObject* other = engine.CreateObject("Other");
    Sequence sequence;
    sequence.Append(Tweens::Move(other->transform(), {1, 0, 0}, 0.5f).OnComplete(Note("gone")))
        .Append(Number("a", 0.5f))
        .OnComplete(Note("sequence"));
    engine.RunFrames(10);
    engine.Destroy(other);
    engine.RunFrames(60);
    EXPECT_EQ(events, (std::vector<std::string>{"a@60", "sequence@60"}));
}

TEST_F(TweenSequenceTest, MisuseIsIgnoredWithAWarning) {
    Log::SetEcho(false);
    Log::Capture capture;
    Tween shared = Number("shared", 0.5f);
    Sequence first;
    // The second Append is refused, as a sequence inside itself would have no end.
    first.Append(shared).Append(first);
    Sequence second;
    // Refused because the tween already belongs to first, so second is still empty and has a
    // duration of 0.
    second.Append(shared);
    EXPECT_FLOAT_EQ(second.Duration(), 0);
    Tween running = Number("running", 0.5f);
    Tween endless = Number("endless", 0.5f).SetLoops(-1);
    // Accepted with a warning, but as a single pass: an endless child would leave the sequence
    // without a duration. It therefore adds 0.5 s and completes on frame 30.
    second.Append(endless);
    engine.Frame();
    // Both calls come after the first step and are ignored. The rejected tween stays independent
    // and finishes by itself on frame 30.
    second.Append(running).AppendInterval(3);
    Log::SetEcho(true);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "already in a sequence"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "cannot contain itself"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "endless"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "fixed once it runs"));
    EXPECT_FLOAT_EQ(second.Duration(), 0.5f);
    engine.RunFrames(29);
    EXPECT_TRUE(first.IsComplete());
    EXPECT_TRUE(second.IsComplete());
    EXPECT_TRUE(running.IsComplete());
    EXPECT_EQ(events, (std::vector<std::string>{"shared@30", "endless@30", "running@30"}));
}

// The step at time 0 throws, and the number behind it still runs on schedule.
TEST_F(TweenSequenceTest, ThrowingCallbackStepIsLoggedAndTheSequenceGoesOn) {
    Log::SetEcho(false);
    Log::Capture capture;
    Sequence sequence;
    sequence.AppendCallback([] { throw std::runtime_error("step broke"); })
        .Append(Number("a", 0.5f))
        .OnComplete(Note("sequence"));
    engine.RunFrames(30);
    Log::SetEcho(true);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "step broke"));
    EXPECT_EQ(events, (std::vector<std::string>{"a@30", "sequence@30"}));
}

}  // namespace
}  // namespace engine
