/*
 * Holds a sequence's steps and plays them as its clock moves. Building goes through Place, Shift
 * and Extend, which refuse changes once the sequence runs, has ended or is nested. While it runs,
 * Render turns a position into a pass and a time, finishes the passes left behind, and PlayTo
 * drives each step forward or backward to that time. A step's phase records how far it has come in
 * the current pass, and BeginPass sets the phases back for the next one.
 */
#include "Engine/Tween/SequenceData.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Tween/Easing.h"

namespace engine {

bool SequenceData::CanPlace(const std::shared_ptr<TweenData>& child) const {
    const char* problem = nullptr;
    if (child.get() == this)
        problem = "a sequence cannot contain itself";
    else if (child->inSequence)
        problem = "the tween is already in a sequence";
    else if (child->IsStarted() || !child->IsActive())
        problem = "the tween has already run";
    if (problem)
        Log::Warning(std::string("Sequence step ignored: ") + problem + ".");
    return problem == nullptr;
}

bool SequenceData::Editable() const {
    // A nested sequence's length is already part of its parent's timeline.
    if (!IsStarted() && IsActive() && !inSequence)
        return true;
    Log::Warning("Sequence step ignored: a sequence is fixed once it runs or is nested.");
    return false;
}

// The checks come first, so a refused step changes neither the child nor the timeline. The child's
// delay and length are measured here, once: lengthening the child later does not move the
// sequence's end.
bool SequenceData::Place(double at, std::shared_ptr<TweenData> child,
                         std::function<void()> callback) {
    if (!Editable())
        return false;
    if (child && !CanPlace(child))
        return false;
    if (child) {
        child->inSequence = true;
        // Must happen before the length is taken: an endless child would make the duration
        // infinite.
        if (child->loops < 0) {
            Log::Warning("An endless tween inside a sequence plays one loop.");
            child->loops = 1;
        }
    }
    Step step{std::max(at, 0.0), std::move(child), std::move(callback)};
    duration = std::max(duration, step.at + step.Length());
    // After the steps that start at the same time, so they play in the order they were added.
    auto where = std::upper_bound(steps_.begin(), steps_.end(), step.at,
                                  [](double time, const Step& s) { return time < s.at; });
    steps_.insert(where, std::move(step));
    return true;
}

// Moving all steps by the same amount keeps them sorted, and lastAppendAt moves along so that a
// later Join still lines up.
void SequenceData::Shift(double seconds) {
    if (!Editable())
        return;
    for (auto& step : steps_)
        step.at += seconds;
    duration += seconds;
    lastAppendAt += seconds;
}

void SequenceData::Extend(double seconds) {
    if (Editable())
        duration += seconds;
}

int SequenceData::KillChildrenOf(const Object* target, bool complete) {
    int killed = 0;
    // By index: a completion callback may still add steps to a sequence that has not started.
    for (size_t i = 0; i < steps_.size(); ++i) {
        // A copy of the pointer, because a callback run by Kill may add steps and move the
        // vector's contents.
        auto child = steps_[i].child;
        if (!child || child->IsKilled())
            continue;
        // A nested sequence that matches is killed whole and counts as one; its own children are
        // not searched.
        if (child->IsTargetOf(target)) {
            child->Kill(complete);
            ++killed;
        } else if (auto* nested = dynamic_cast<SequenceData*>(child.get())) {
            killed += nested->KillChildrenOf(target, complete);
        }
    }
    return killed;
}

// Example: a yoyo of duration 1 goes from position 0.9 to 1.2. Pass 0 is first played to 1, then
// pass 1 begins; its local time 0.2 is mirrored to 0.8, and PlayTo(0.8) runs the steps in reverse.
void SequenceData::Render(double position, bool final) {
    int64_t loop;
    double local;
    if (final) {
        // An endless sequence ends at a whole number of loops, given by KillPosition: position 6
        // with duration 2 is the end of loop 2, counted from 0. Otherwise it is the last loop,
        // whatever the position.
        loop = Endless() ? std::llround(position / duration) - 1 : std::max(loops, 1) - 1;
        loop = std::max<int64_t>(loop, 0);
        local = duration;
    } else {
        Locate(position, loop, local);
    }
    // Passes this step leaves behind are played to their ends first, so no step is skipped.
    while (pass_ < loop && IsActive()) {
        // pass_ is -1 until the first pass begins, when there is nothing to finish yet.
        if (pass_ >= 0)
            PlayTo(Backward(pass_) ? 0 : duration);
        BeginPass(pass_ + 1);
    }
    if (!IsActive())
        return;
    // A sequence without length counts as fully played, so its steps at time 0 still run.
    double progress = duration > kEpsilon ? local / duration : 1;
    if (Backward(loop))
        progress = 1 - progress;
    PlayTo(duration * Easing::Evaluate(ease, static_cast<float>(progress)));
}

// Reset sets pass_ to -1, so the new pass is stored after it. A yoyo skips the reset because it
// carries on from the values it has reached. Rearm lets the children complete again.
void SequenceData::BeginPass(int64_t loop) {
    if (loop > 0 && loopType == LoopType::Restart)
        Reset();
    pass_ = loop;
    for (auto& step : steps_) {
        step.phase = Phase::Before;
        if (step.child)
            step.child->Rearm();
    }
}

void SequenceData::Reset() {
    pass_ = -1;
    // Latest first, so a property animated by several steps ends on the first step's start.
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
        it->phase = Phase::Before;
        if (it->child)
            it->child->Reset();
    }
}

// The steps cannot change while this runs, since Editable refuses a started sequence, so the
// references stay valid through callbacks. The loop ends early if a callback stops the sequence. A
// step that is After stays done for this pass, even when an ease such as OutBounce moves time
// back.
void SequenceData::PlayTo(double time) {
    const bool backward = Backward(pass_);
    const size_t count = steps_.size();
    for (size_t k = 0; k < count && IsActive(); ++k) {
        Step& step = steps_[backward ? count - 1 - k : k];
        if (step.phase == Phase::After || Skip(step))
            continue;
        if (backward)
            PlayBackward(step, time);
        else
            PlayForward(step, time);
    }
}

bool SequenceData::Skip(Step& step) {
    if (!step.child || (!step.child->IsKilled() && !step.child->TargetGone()))
        return false;
    step.child->Stop();
    step.phase = Phase::After;
    return true;
}

// Example: a child at 1 with delay 0.5 and length 2 begins at time 1.5 and is done at 3.5. A jump
// straight to 4 begins it, renders its exact end and completes it in one call.
void SequenceData::PlayForward(Step& step, double time) {
    if (!step.child) {
        if (time < step.at - kEpsilon)
            return;
        step.phase = Phase::After;
        Notify(step.callback, "sequence");
        return;
    }
    auto child = step.child;
    const double local = time - step.at - child->delay;
    if (step.phase == Phase::Before) {
        if (local < -kEpsilon)
            return;
        step.phase = Phase::Playing;
        child->Begin();
    }
    const double length = child->PlayLength();
    const bool done = local >= length - kEpsilon;
    child->RenderAt(done ? length : std::max(local, 0.0), done);
    Notify(child->onUpdate, "OnUpdate");
    if (!done)
        return;
    step.phase = Phase::After;
    // The setter or OnUpdate may have killed the child; it must not complete after that.
    if (!child->IsKilled())
        child->Complete();
}

// Enters a step at its end and leaves it at its start: a child at 1 with length 2 and no delay
// plays from time 3 down to 1. It is rendered as not final, since final would write the values it
// ends on, and Complete is not called, so OnComplete does not run on the way back.
void SequenceData::PlayBackward(Step& step, double time) {
    if (!step.child) {
        if (time > step.at + kEpsilon)
            return;
        step.phase = Phase::After;
        Notify(step.callback, "sequence");
        return;
    }
    auto child = step.child;
    const double local = time - step.at - child->delay;
    const double length = child->PlayLength();
    if (step.phase == Phase::Before) {
        if (local > length + kEpsilon)
            return;
        step.phase = Phase::Playing;
        child->Begin();
    }
    child->RenderAt(std::clamp(local, 0.0, length), false);
    Notify(child->onUpdate, "OnUpdate");
    if (local <= kEpsilon)
        step.phase = Phase::After;
}

// The children advance only through this sequence, so they stop with it, nested ones through their
// own OnStopped.
void SequenceData::OnStopped() {
    for (auto& step : steps_)
        if (step.child)
            step.child->Stop();
}

}  // namespace engine
