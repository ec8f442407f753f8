#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Engine/Tween/TweenData.h"

namespace engine {

// The timeline of a Sequence. Steps are kept in order of their start time (steps that start
// together in the order they were added) and played through that order: forward on forward
// loops, in reverse on the way back of a yoyo.
struct SequenceData : TweenData {
    SequenceData() { ease = Ease::Linear; }

    // Places a child or a callback (when child is null) at a time; false if the child cannot
    // be placed (logged).
    bool Place(double at, std::shared_ptr<TweenData> child, std::function<void()> callback);
    // PrependInterval: every step moves later.
    void Shift(double seconds);
    // AppendInterval: the end moves later.
    void Extend(double seconds);
    // Kills the children (at any depth) whose target is this object; returns how many.
    int KillChildrenOf(const Object* target, bool complete);

    // Where Join joins the last appended step (Append puts steps at the end, `duration`).
    double lastAppendAt = 0;
    void Reset() override;

  protected:
    void Render(double position, bool final) override;
    void OnStopped() override;

  private:
    enum class Phase { Before, Playing, After };
    struct Step {
        double at = 0;
        std::shared_ptr<TweenData> child;
        std::function<void()> callback;
        Phase phase = Phase::Before;
        double Length() const { return child ? child->delay + child->PlayLength() : 0; }
    };

    bool Editable() const;
    bool CanPlace(const std::shared_ptr<TweenData>& child) const;
    void BeginPass(int64_t loop);
    // Plays the current pass up to a time on the timeline.
    void PlayTo(double time);
    void PlayForward(Step& step, double time);
    void PlayBackward(Step& step, double time);
    // A child that can no longer play is passed over for good.
    bool Skip(Step& step);

    std::vector<Step> steps_;
    int64_t pass_ = -1;
};

}  // namespace engine
