/*
 * Checks how tweens end early: by their handle, by target, all at once, through the death of the
 * object they move, or from inside callbacks. Most tests start tweens, run some frames, kill or
 * destroy something, then run more frames to show that nothing moves or fires afterwards.
 * Completions are gathered in a shared list of names, so both a missing callback and a repeated
 * one change the result. A plain kill leaves values where they are and stays silent, while a kill
 * with completion writes the end value and runs OnComplete once, provided the target is still
 * alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Tween/Tween.h"
#include "Engine/UI/Graphic.h"

namespace engine {
namespace {

// Frames of the manual clock are 1/60 s, so 30 frames are 0.5 s of game time.
class TweenKillTest : public ::testing::Test {
  protected:
    // Has to be declared before the objects, since their initialisers call it.
    Engine engine;
    GameObject* coin = engine.CreateObject("Coin");
    GameObject* other = engine.CreateObject("Other");
    // Refers into coin, so it must not be used once a test has destroyed coin and run a frame.
    Transform& t = coin->transform();
    std::vector<std::string> events;
    // The name is captured by value because the callback runs long after this call has returned.
    std::function<void()> Note(std::string what) {
        return [this, what] { events.push_back(what); };
    }
};

// After 10 of 60 frames both tweens are part way. The handles also tell the two endings apart:
// neither tween is active, but only the completed one reports IsComplete.
TEST_F(TweenKillTest, KillStopsWhereItIsAndKillWithCompleteLandsOnTheEnd) {
    Tween stopped = Tweens::Move(t, {1, 0, 0}, 1).OnComplete(Note("stopped done"));
    Tween completed = Tweens::Scale(t, 3, 1).OnComplete(Note("completed done"));
    engine.RunFrames(10);
    const Vector3 at = t.position();
    stopped.Kill();
    completed.Kill(true);
    // The second call finds a finished tween and must do nothing, or "completed done" would appear
    // twice in events.
    completed.Kill(true);
    EXPECT_EQ(t.localScale(), (Vector3{3, 3, 3}));
    engine.RunFrames(60);
    EXPECT_EQ(t.position(), at);
    EXPECT_EQ(t.localScale(), (Vector3{3, 3, 3}));
    EXPECT_EQ(events, (std::vector<std::string>{"completed done"}));
    EXPECT_FALSE(stopped.IsActive());
    EXPECT_FALSE(stopped.IsComplete());
    EXPECT_TRUE(completed.IsComplete());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// The move is killed on frame 5 of a 60 frame delay, before it has read a start value, and must
// still reach its end. The yoyo has no delay and is somewhere between 4 and 8 when killed, so
// landing on 4 shows that the end depends on the loop count and not just on the end value passed
// in.
TEST_F(TweenKillTest, KillWithCompleteDuringTheDelayReadsTheStartThenLandsOnTheEnd) {
    t.SetPosition({5, 0, 0});
    float value = -1;
    Tween move = Tweens::Move(t, {1, 2, 3}, 1).SetDelay(1).OnComplete(Note("move done"));
    Tween yoyo = Tweens::Number(4, 8, 1, [&](float v) { value = v; }).SetLoops(2, LoopType::Yoyo);
    engine.RunFrames(5);
    move.Kill(true);
    yoyo.Kill(true);
    EXPECT_EQ(t.position(), (Vector3{1, 2, 3}));
    EXPECT_EQ(value, 4.0f);  // an even yoyo ends where it began
    EXPECT_EQ(events, (std::vector<std::string>{"move done"}));
}

TEST_F(TweenKillTest, KillByTargetTakesExactlyThatObjectsTweens) {
    auto* label = coin->AddComponent<Text>();
    float owned = 0, free = 0;
    Tweens::Move(t, {1, 0, 0}, 1);
    Tweens::Scale(t, 2, 1);
    // A number has no object of its own, so the last argument ties it to coin and lets Kill(coin)
    // find it.
    Tweens::Number(
        0, 1, 1, [&](float v) { owned = v; }, coin);
    Tween onOther = Tweens::Move(other->transform(), {1, 0, 0}, 1);
    // The target of a fade is the component and not the object that holds it, which is why
    // Kill(coin) leaves this one running.
    Tween onLabel = Tweens::Fade(*label, 0, 1);
    Tween unowned = Tweens::Number(0, 1, 1, [&](float v) { free = v; });
    EXPECT_EQ(Tweens::ActiveCount(), 6);  // counted before their first step
    engine.RunFrames(10);
    // Move, Scale and the owned number. The second call returns 0 because killed tweens no longer
    // count as matches.
    EXPECT_EQ(Tweens::Kill(coin), 3);
    EXPECT_EQ(Tweens::Kill(coin), 0);
    const Vector3 at = t.position();
    const float ownedAt = owned;
    engine.RunFrames(10);
    EXPECT_EQ(t.position(), at);
    EXPECT_EQ(owned, ownedAt);
    EXPECT_TRUE(onOther.IsActive());
    EXPECT_TRUE(onLabel.IsActive());
    EXPECT_TRUE(unowned.IsActive());
    EXPECT_EQ(Tweens::Kill(label, true), 1);
    EXPECT_EQ(label->color.a, 0.0f);
    // Null matches nothing, not even the number without an owner. That number and the move of the
    // other object are the 2 still active.
    EXPECT_EQ(Tweens::Kill(nullptr), 0);
    EXPECT_EQ(Tweens::ActiveCount(), 2);
}

// Completions run in the order in which the tweens were made, and the return value counts only
// those that belong to coin.
TEST_F(TweenKillTest, KillByTargetWithCompleteRunsEachCompletion) {
    Tweens::Move(t, {1, 0, 0}, 1).OnComplete(Note("move"));
    Tweens::Scale(t, 2, 1).OnComplete(Note("scale"));
    Tweens::Move(other->transform(), {1, 0, 0}, 1).OnComplete(Note("other"));
    engine.RunFrames(3);
    EXPECT_EQ(Tweens::Kill(coin, true), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"move", "scale"}));
    EXPECT_EQ(t.position(), (Vector3{1, 0, 0}));
    EXPECT_EQ(t.localScale(), (Vector3{2, 2, 2}));
}

TEST_F(TweenKillTest, KillAllStopsOrCompletesEveryTween) {
    Tweens::Move(t, {1, 0, 0}, 1).OnComplete(Note("move"));
    Tweens::Delay(1, Note("delay"));
    // The Sequence handle is a temporary that is gone after this statement, yet the sequence keeps
    // running. It counts as one tween below, as its child is not counted separately.
    Sequence().Append(Tweens::Scale(t, 2, 1)).OnComplete(Note("sequence"));
    engine.Frame();
    EXPECT_EQ(Tweens::ActiveCount(), 3);
    EXPECT_EQ(Tweens::KillAll(true), 3);
    EXPECT_EQ(events, (std::vector<std::string>{"move", "delay", "sequence"}));
    EXPECT_EQ(t.localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    // Without the argument KillAll does not complete anything, so events keeps its 3 entries even
    // after the second in which this move would have finished.
    Tween later = Tweens::Move(t, {2, 0, 0}, 1).OnComplete(Note("later"));
    EXPECT_EQ(Tweens::KillAll(), 1);
    engine.RunFrames(70);
    EXPECT_FALSE(later.IsActive());
    EXPECT_EQ(events.size(), 3u);
}

// Covers three ties to a target: a moved transform, an owner passed to Number and a component.
// Only the tween on the surviving object may report completion.
TEST_F(TweenKillTest, DestroyedTargetStopsItsTweenWithoutCompletion) {
    auto* label = other->AddComponent<Text>();
    Tween move = Tweens::Move(t, {1, 0, 0}, 1).OnComplete(Note("move"));
    Tween owned = Tweens::Number(
                      0, 1, 1, [](float) {}, coin)
                      .OnComplete(Note("owned"));
    Tween fade = Tweens::Fade(*label, 0, 1).OnComplete(Note("fade"));
    Tween otherMove = Tweens::Move(other->transform(), {1, 0, 0}, 1).OnComplete(Note("other"));
    engine.RunFrames(10);
    engine.Destroy(coin);
    engine.Destroy(label);
    // Destroy ends the tween at once, although the object itself is freed only at the end of the
    // next frame.
    EXPECT_FALSE(move.IsActive());
    // Completing a tween of a dead target must not touch the target.
    owned.Kill(true);
    engine.RunFrames(100);  // the objects are gone after the first of these frames
    EXPECT_EQ(engine.Find("Coin"), nullptr);
    EXPECT_FALSE(move.IsComplete());
    fade.Kill(true);
    // The pointer dangles by now, so it can serve only as a key to compare, and no tween may match
    // it.
    EXPECT_EQ(Tweens::Kill(coin, true), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"other"}));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// A delay of 0.1 s fires on frame 6. The tween made there is still waiting for its first step when
// its target is freed, so the check for a dead target has to come before the start value is read.
TEST_F(TweenKillTest, TargetFreedBeforeItsTweenFirstRunsIsNeverTouched) {
    Tween late;
    Tweens::Delay(0.1f, [&] {
        // Made during the tween step, so its first step is next frame; the target is freed at
        // the end of this one.
        late = Tweens::Scale(t, 2, 1).OnComplete(Note("late"));
        engine.Destroy(coin);
    });
    engine.RunFrames(6);
    EXPECT_EQ(engine.Find("Coin"), nullptr);
    EXPECT_FALSE(late.IsActive());
    late.Kill(true);
    engine.RunFrames(60);
    EXPECT_TRUE(events.empty());
}

// Two separate ties are at work. SetTarget replaces the key that Kill looks for, while the object
// being moved still ends the tween when it dies, even if the target is another object or null.
TEST_F(TweenKillTest, ChangedTargetDecidesKillsButTheMovedObjectStillGuardsItself) {
    Tween moved = Tweens::Move(t, {1, 0, 0}, 1).SetTarget(other).OnComplete(Note("moved"));
    Tween untied = Tweens::Scale(t, 2, 1).SetTarget(nullptr).OnComplete(Note("untied"));
    engine.Frame();
    EXPECT_EQ(Tweens::Kill(coin), 0);
    EXPECT_TRUE(moved.IsActive());
    engine.Destroy(coin);
    engine.RunFrames(70);
    EXPECT_FALSE(moved.IsActive());
    EXPECT_FALSE(untied.IsActive());
    EXPECT_TRUE(events.empty());

    GameObject* third = engine.CreateObject("Third");
    Tween retargeted = Tweens::Move(third->transform(), {1, 0, 0}, 1).SetTarget(other);
    // Finds the tween through its new target, though it moves third. The earlier tween with the
    // same target has already ended and adds nothing to the count.
    EXPECT_EQ(Tweens::Kill(other), 1);
    EXPECT_FALSE(retargeted.IsActive());
}

TEST_F(TweenKillTest, NumberWithoutOwnerLivesUntilDone) {
    float value = 0;
    Tween number = Tweens::Number(0, 1, 1, [&](float v) { value = v; });
    engine.Destroy(coin);
    engine.RunFrames(60);
    EXPECT_TRUE(number.IsComplete());
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenKillTest, TweenKillingItselfInItsCallbacksStopsCleanly) {
    int updates = 0;
    // The handle is declared first and captured by reference, so the callback sees the value
    // assigned below. That works because callbacks do not run before the first frame.
    Tween self;
    self = Tweens::Move(t, {1, 0, 0}, 1)
               .OnUpdate([&] {
                   if (++updates == 10)
                       self.Kill();
               })
               .OnComplete(Note("self"));
    int completeUpdates = 0;
    Tween finisher;
    finisher = Tweens::Scale(t, 2, 1)
                   .OnUpdate([&] {
                       if (++completeUpdates == 5)
                           finisher.Kill(true);
                   })
                   .OnComplete(Note("finisher"));
    Tween inComplete;
    inComplete = Tweens::Delay(0.1f, [&] {
        // Kills the tween while its own completion is running. It must not start that completion
        // again, or "delay" would be recorded twice.
        inComplete.Kill(true);
        events.push_back("delay");
    });
    engine.RunFrames(80);
    EXPECT_EQ(updates, 10);
    EXPECT_EQ(events, (std::vector<std::string>{"finisher", "delay"}));
    EXPECT_EQ(t.localScale(), (Vector3{2, 2, 2}));
    EXPECT_LT(t.position().x, 1);
}

// The delay is made before the victim, so on frame 30 it runs first and the victim gets no step in
// that frame. The number made in the callback waits for frame 31.
TEST_F(TweenKillTest, CallbackMayKillOtherTweensAndStartNewOnes) {
    Tween victim;
    Tween made;
    uint64_t madeFirstSetOn = 0;
    Tweens::Delay(0.5f, [&] {
        victim.Kill();
        made = Tweens::Number(0, 1, 1, [&](float) {
            // Zero stands for "not set yet", which works because the first frame has number 1.
            if (!madeFirstSetOn)
                madeFirstSetOn = Time::Frame();
        });
    });
    victim = Tweens::Move(t, {1, 0, 0}, 2).OnComplete(Note("victim"));
    engine.RunFrames(30);
    const Vector3 at = t.position();
    EXPECT_FALSE(victim.IsActive());
    EXPECT_TRUE(made.IsActive());
    engine.RunFrames(200);
    EXPECT_EQ(t.position(), at);
    EXPECT_EQ(madeFirstSetOn, 31u);
    EXPECT_TRUE(made.IsComplete());
    EXPECT_TRUE(events.empty());
    // KillAll from a callback, in the middle of the walk over the running tweens.
    Tweens::Delay(0, [] { Tweens::KillAll(); });
    // Made after the delay of 0, so it is still waiting for its first step when KillAll runs in
    // the next frame.
    Tween after = Tweens::Move(t, {3, 0, 0}, 1).OnComplete(Note("after"));
    engine.RunFrames(70);
    EXPECT_FALSE(after.IsActive());
    EXPECT_TRUE(events.empty());
}

// Throws from an update, a completion and a setter in the same run. The tween made last shows that
// the walk over the tweens goes on after each throw.
TEST_F(TweenKillTest, ThrowingCallbacksAreLoggedAndTheTweenFinishes) {
    Log::SetEcho(false);
    Log::Capture capture;
    float value = 0;
    Tween update =
        Tweens::Move(t, {1, 0, 0}, 0.5f).OnUpdate([] { throw std::runtime_error("update broke"); });
    Tweens::Delay(0.5f, [] { throw std::runtime_error("complete broke"); });
    Tween setter = Tweens::Number(0, 1, 0.5f, [&](float v) {
        // Stored before the throw, so the final value of 1 proves that the setter was still called
        // on the last frame.
        value = v;
        throw std::runtime_error("setter broke");
    });
    Tween last = Tweens::Scale(t, 2, 0.5f).OnComplete(Note("last"));
    engine.RunFrames(30);
    Log::SetEcho(true);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "update broke"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "complete broke"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "setter broke"));
    EXPECT_TRUE(update.IsComplete());
    EXPECT_TRUE(setter.IsComplete());
    EXPECT_EQ(t.position(), (Vector3{1, 0, 0}));
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"last"}));
}

// Uses no fixture because it needs a time without an engine. The handle is kept in the outer scope
// and outlives its engine, after which even a kill with completion must not run the callback.
TEST(TweenLifetime, HandlesOutliveTheirEngineAndNoEngineMeansNoTween) {
    Tween kept;
    bool completed = false;
    {
        Engine engine;
        GameObject* coin = engine.CreateObject("Coin");
        kept = Tweens::Move(coin->transform(), {1, 0, 0}, 1).OnComplete([&] { completed = true; });
        engine.RunFrames(5);
    }
    EXPECT_FALSE(kept.IsActive());
    kept.Kill(true);
    EXPECT_FALSE(completed);

    Log::SetEcho(false);
    Log::Capture capture;
    // With no engine to run it, the call logs an error and returns a handle that is not active.
    Tween orphan = Tweens::Number(0, 1, 1, [](float) {});
    Log::SetEcho(true);
    EXPECT_FALSE(orphan.IsActive());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "no engine"));
    EXPECT_EQ(Tweens::KillAll(), 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace engine
