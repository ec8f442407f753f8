/*
 * Plays the top-level tweens once per frame and lets game code kill or count them. A new tween
 * waits in joining_ until Step moves it to running_, advances what still runs and drops the rest.
 * A tween owned by a sequence is passed over here, as the sequence plays it. Kills walk a copy of
 * both lists and only change a tween's state, leaving its removal to Step.
 */
#include "Engine/Tween/TweenManager.h"

#include <algorithm>
#include <exception>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GuardedCall.h"
#include "Engine/Core/Log.h"
#include "Engine/Tween/SequenceData.h"

namespace engine {

TweenManager::TweenManager(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddFrameHook(FrameStep::Tweens, [this] { Step(); });
}

TweenManager::~TweenManager() {
    // The hook captures this, so it has to go before the manager does.
    engine_.RemoveFrameHook(hook_);
    // Handles kept by game code outlive the engine: they must read as stopped.
    for (auto& tween : Snapshot())
        tween->Stop();
}

TweenManager* TweenManager::OfCurrentEngine() {
    auto* engine = Engine::TryCurrent();
    return engine ? &engine->GetService<TweenManager>() : nullptr;
}

void TweenManager::Add(std::shared_ptr<TweenData> tween) {
    if (tween)
        joining_.push_back(std::move(tween));
}

void TweenManager::Play(std::shared_ptr<TweenData> tween) {
    if (auto* manager = OfCurrentEngine()) {
        manager->Add(std::move(tween));
        return;
    }
    Log::Error("A tween was made while no engine runs; it will not play.");
    if (tween)
        tween->Stop();
}

bool TweenManager::Runs(const TweenData& tween) {
    return tween.IsActive() && !tween.inSequence;
}

void TweenManager::Step() {
    running_.insert(running_.end(), std::make_move_iterator(joining_.begin()),
                    std::make_move_iterator(joining_.end()));
    // The moved-from pointers are null, and a callback in the walk below may take a Snapshot, so
    // they must be gone by then.
    joining_.clear();
    const double dt = engine_.time().deltaTime;
    // By index and bounded: nothing is added to running_ during the walk, but a copy of each
    // pointer keeps a tween alive while its own callbacks run.
    const size_t count = running_.size();
    for (size_t i = 0; i < count; ++i) {
        auto tween = running_[i];
        // A callback earlier in this walk may have killed this tween, or a sequence may have taken
        // it in since it was added.
        if (!Runs(*tween))
            continue;
        // A failed tween is stopped, so the erase below drops it instead of it failing again next
        // frame.
        if (!GuardedCall("A tween (stopped)", [&] { tween->Advance(dt); }))
            tween->Stop();
    }
    std::erase_if(running_, [](const auto& tween) { return !Runs(*tween); });
}

TweenManager::List TweenManager::Snapshot() const {
    List all = running_;
    all.insert(all.end(), joining_.begin(), joining_.end());
    return all;
}

int TweenManager::Kill(const Object* target, bool complete) {
    if (!target)
        return 0;
    int killed = 0;
    for (auto& tween : Snapshot()) {
        if (!Runs(*tween))
            continue;
        if (tween->IsTargetOf(target)) {
            tween->Kill(complete);
            ++killed;
        } else if (auto* sequence = dynamic_cast<SequenceData*>(tween.get())) {
            // A sequence that is not itself aimed at the target lives on and loses only its
            // matching children; one that matches counts as a single kill above.
            killed += sequence->KillChildrenOf(target, complete);
        }
    }
    return killed;
}

int TweenManager::KillAll(bool complete) {
    int killed = 0;
    for (auto& tween : Snapshot()) {
        if (!Runs(*tween))
            continue;
        tween->Kill(complete);
        ++killed;
    }
    return killed;
}

int TweenManager::ActiveCount() const {
    // A tween with a dead target stays listed until a step ends it, so it is left out here.
    const auto counts = [](const auto& tween) { return Runs(*tween) && !tween->TargetGone(); };
    return static_cast<int>(std::count_if(running_.begin(), running_.end(), counts) +
                            std::count_if(joining_.begin(), joining_.end(), counts));
}

}  // namespace engine
