/*
 * Runs the life of a tween: waiting out the delay, reading the start values, rendering, and
 * completing or being stopped. Advance drives a tween by its own clock, while a sequence calls
 * Begin, RenderAt and Complete on its children directly. Rendering turns a position over all loops
 * into eased progress and hands that to Apply. Callbacks may kill the tween, so its state is
 * checked again after they run.
 */
#include "Engine/Tween/TweenData.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "Engine/Core/GuardedCall.h"
#include "Engine/Core/Log.h"
#include "Engine/Tween/Easing.h"

namespace engine {

// The set flag tells "no object", which never counts as gone, from an object that has expired,
// which does. An object that no shared_ptr owns is expired from the start, so the next Advance
// stops the tween.
void TweenData::Watch::Reset(Object* to) {
    object.reset();
    set = to != nullptr;
    if (!to)
        return;
    object = to->weak_from_this();
    if (object.expired())
        Log::Warning("A tween was given an object that the scene does not own; it will not run.");
}

bool TweenData::Watch::Gone() const {
    if (!set)
        return false;
    auto locked = object.lock();
    return !locked || locked->IsDestroyRequested();
}

void TweenData::SetSubject(Object* subject) {
    subject_.Reset(subject);
}

void TweenData::SetTarget(Object* target) {
    target_.Reset(target);
}

// Compares the target alone; the subject takes part only in TargetGone, where losing either one
// ends the tween.
bool TweenData::IsTargetOf(const Object* object) const {
    return target_.set && object && target_.object.lock().get() == object;
}

bool TweenData::TargetGone() const {
    return subject_.Gone() || target_.Gone();
}

// A tween without length is never endless: it finishes at once, and no loop count is divided by a
// zero duration.
bool TweenData::Endless() const {
    return loops < 0 && duration > kEpsilon;
}

double TweenData::PlayLength() const {
    if (Endless())
        return std::numeric_limits<double>::infinity();
    return duration * std::max(loops, 1);
}

// Example: with delay 0.5, duration 1 and 2 loops the tween begins when the clock reaches 0.5 and
// finishes at 2.5. Time beyond the end is dropped, as Finish gets the exact play length.
void TweenData::Advance(double dt) {
    if (!IsActive())
        return;
    if (TargetGone()) {
        Stop();
        return;
    }
    clock_ += dt;
    if (!started_ && clock_ < delay - kEpsilon)
        return;
    Begin();
    const double position = std::max(0.0, clock_ - delay);
    if (!Endless() && position >= PlayLength() - kEpsilon) {
        Finish(PlayLength());
        return;
    }
    RenderAt(position, false);
    Notify(onUpdate, "OnUpdate");
}

void TweenData::Finish(double position) {
    RenderAt(position, true);
    Notify(onUpdate, "OnUpdate");
    if (IsActive())
        Complete();
}

void TweenData::Kill(bool complete) {
    if (killed_)
        return;
    // Already complete: only make sure a looping sequence never plays it again.
    if (finished_) {
        Stop();
        return;
    }
    if (!complete || TargetGone()) {
        Stop();
        return;
    }
    // A tween killed during its delay has not read its start values yet, and rendering may need
    // them.
    Begin();
    RenderAt(KillPosition(), true);
    Notify(onUpdate, "OnUpdate");
    if (!IsActive())
        return;
    // Marked killed first so a looping sequence never plays it again.
    killed_ = true;
    Complete();
}

void TweenData::Begin() {
    if (started_)
        return;
    started_ = true;
    Capture();
}

void TweenData::RenderAt(double position, bool final) {
    // Stored before rendering, since a Kill from a callback works out its end from this position.
    position_ = position;
    Render(position, final);
}

void TweenData::Complete() {
    if (finished_)
        return;
    // Set before the callback, so a Kill or Complete called from inside it cannot run OnComplete
    // twice.
    finished_ = true;
    Notify(onComplete, "OnComplete");
}

void TweenData::Stop() {
    if (killed_)
        return;
    killed_ = true;
    OnStopped();
}

// Leaves started_ set, so the next pass uses the start values read the first time. A killed tween
// stays finished.
void TweenData::Rearm() {
    if (!killed_)
        finished_ = false;
}

// A tween that has not started has no start values to write back.
void TweenData::Reset() {
    if (!started_ || killed_ || TargetGone())
        return;
    position_ = 0;
    Apply(0);
}

double TweenData::CheckedSeconds(float seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0)
        return seconds;
    Log::Warning(std::string("A tween's ") + what +
                 " must be a finite, non-negative number of seconds; using 0.");
    return 0;
}

void TweenData::Notify(const std::function<void()>& callback, const char* what) {
    if (!callback)
        return;
    // A copy, because the callback may replace itself (or drop its tween) while it runs.
    auto run = callback;
    GuardedCall(std::string("A tween's ") + what + " callback", run);
}

void TweenData::Render(double position, bool final) {
    double progress;
    if (final) {
        // A yoyo with 2 loops ends on its start values, one with 3 loops on its end values.
        const bool endsAtStart = loopType == LoopType::Yoyo && !Endless() && loops % 2 == 0;
        progress = endsAtStart ? 0 : 1;
    } else {
        int64_t loop;
        double local;
        Locate(position, loop, local);
        const double forward = duration > kEpsilon ? local / duration : 1;
        progress = Backward(loop) ? 1 - forward : forward;
    }
    Apply(Easing::Evaluate(ease, static_cast<float>(progress)));
}

// Example: duration 2, 3 loops, position 5 gives loop 2 and local 1. Position 6 would be loop 3;
// it is held at loop 2 with local 2, the end of the last loop. The epsilon counts a position just
// short of a boundary as the next loop, and the clamp lifts the slightly negative local time to 0.
void TweenData::Locate(double position, int64_t& loop, double& local) const {
    if (duration <= kEpsilon) {
        loop = 0;
        local = 0;
        return;
    }
    loop = static_cast<int64_t>(std::floor((position + kEpsilon) / duration));
    loop = std::max<int64_t>(loop, 0);
    if (!Endless())
        loop = std::min<int64_t>(loop, std::max(loops, 1) - 1);
    local = std::clamp(position - static_cast<double>(loop) * duration, 0.0, duration);
}

// An endless tween ends with the current loop, or with the next one if it is on its way back, so
// that it lands on the end values. A yoyo of duration 2 killed at position 3 is in backward loop
// 1, so the result is 6, the end of loop 2.
double TweenData::KillPosition() const {
    if (!Endless())
        return PlayLength();
    int64_t loop;
    double local;
    Locate(position_, loop, local);
    if (Backward(loop))
        ++loop;
    return static_cast<double>(loop + 1) * duration;
}

}  // namespace engine
