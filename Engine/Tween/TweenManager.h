#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/Tween/TweenData.h"

namespace engine {

class Engine;

// The engine's service that owns the running tweens and advances them in the frame's tween
// step. Tweens made since the last step (in Update, in routines, outside a frame) join at the
// start of the step and advance in it; tweens made by callbacks during the step join the next.
class TweenManager {
  public:
    explicit TweenManager(Engine& engine);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The manager of the current engine, made on first use; nullptr when no engine runs.
    static TweenManager* OfCurrentEngine();

    void Add(std::shared_ptr<TweenData> tween);
    // Hands a new tween to the current engine; without one it is logged and never plays.
    static void Play(std::shared_ptr<TweenData> tween);
    void Step();

    // Tweens (and tweens inside sequences) whose target is exactly this object.
    int Kill(const Object* target, bool complete);
    // Every top-level tween; a sequence takes its children with it.
    int KillAll(bool complete);
    // Top-level tweens still to run, sequences counted once.
    int ActiveCount() const;

  private:
    using List = std::vector<std::shared_ptr<TweenData>>;
    // Both lists, copied: callbacks run by a kill may add tweens or kill others.
    List Snapshot() const;
    static bool Runs(const TweenData& tween);

    Engine& engine_;
    uint64_t hook_ = 0;
    List running_;
    List joining_;
};

}  // namespace engine
