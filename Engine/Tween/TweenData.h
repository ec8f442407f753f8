#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Engine/Tween/Tween.h"

namespace engine {

// The state behind a Tween handle. Top-level tweens are driven by the TweenManager with
// Advance; tweens inside a sequence are driven by it through Begin, RenderAt and Complete.
//
// Positions are seconds since the first loop began (the delay excluded), kept in double so that
// sixty frames of 1/60 s land on one second well inside the completion tolerance.
struct TweenData {
    static constexpr double kEpsilon = 1e-6;

    virtual ~TweenData() = default;

    // Settings, chained through the handle right after creation.
    double delay = 0;
    double duration = 0;
    Ease ease = kDefaultEase;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    std::string id;
    // Set once a sequence owns it: the manager no longer advances it on its own.
    bool inSequence = false;

    // The object whose values the tween writes (set once by the factory). Unlike the target it
    // cannot be changed, so no SetTarget call ever lets a tween write into a destroyed object.
    void SetSubject(Object* subject);
    void SetTarget(Object* target);
    bool IsTargetOf(const Object* object) const;
    // The target or the subject was destroyed (or asked to be): the tween is over.
    bool TargetGone() const;

    bool IsActive() const { return !finished_ && !killed_; }
    bool IsComplete() const { return finished_; }
    bool IsStarted() const { return started_; }
    bool IsKilled() const { return killed_; }
    double Elapsed() const { return position_; }
    // Endless loops of a zero-length tween would never end: such a tween plays once.
    bool Endless() const;
    // Every loop, without the delay; infinite when endless.
    double PlayLength() const;

    // One frame of game time for a tween the manager drives.
    void Advance(double dt);
    void Kill(bool complete);

    // Reads the start values the first time it is called.
    void Begin();
    // Shows the values at a position; final marks the position as the end of the last loop.
    void RenderAt(double position, bool final);
    // Marks the play as complete and runs the completion callback once.
    void Complete();
    // Stops without completion: for a dead target or a plain kill.
    void Stop();
    // A looping sequence plays its children again: they may complete once more.
    void Rearm();
    // Puts the start values back without callbacks, for a sequence that plays again.
    virtual void Reset();
    // Times from game code: negative, NaN or infinite values become 0 (logged), so a careless
    // value never leaves a tween that cannot end.
    static double CheckedSeconds(float seconds, const char* what);
    // Runs a callback; a throw is logged and the tween goes on.
    static void Notify(const std::function<void()>& callback, const char* what);

  protected:
    // Reads the start values of the animated property.
    virtual void Capture() {}
    // Writes the property at an eased progress; exactly 0 and 1 must write the start and end.
    virtual void Apply(float /*eased*/) {}
    // The default maps a position to a loop and an eased progress, then applies it.
    virtual void Render(double position, bool final);
    virtual void OnStopped() {}
    // Where Kill(true) jumps to: the end of the last loop, or of the next forward loop when
    // endless (so an endless yoyo still ends on its end values).
    double KillPosition() const;
    // The loop that contains a position, and the seconds into it.
    void Locate(double position, int64_t& loop, double& local) const;
    bool Backward(int64_t loop) const { return loopType == LoopType::Yoyo && loop % 2 == 1; }

  private:
    void Finish(double position);

    struct Watch {
        std::weak_ptr<Object> object;
        bool set = false;
        void Reset(Object* to);
        bool Gone() const;
    };
    Watch subject_;
    Watch target_;
    double clock_ = 0;  // game time since the first step, delay included
    double position_ = 0;
    bool started_ = false;
    bool finished_ = false;
    bool killed_ = false;
};

}  // namespace engine
