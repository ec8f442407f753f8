/*
 * Keeps time for named clips without counting frames: Play notes the game time, and progress is
 * worked out from the time passed since. Update only moves a clip that has run out, and does not
 * loop, into the finished state.
 */
#include "Engine/UI/Animator.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"

namespace engine {

double Animator::Elapsed() const {
    return gameObject()->engine().time().time - startedAt_;
}

float Animator::ClipLength(const std::string& clip) const {
    auto it = clips.find(clip);
    return it == clips.end() ? 0.0f : it->second;
}

void Animator::Play(const std::string& clip) {
    const std::string& name = clip.empty() ? defaultClip : clip;
    if (!clips.contains(name)) {
        Log::Warning("Animator on '" + gameObject()->name + "' has no clip '" + name + "'");
        // Whatever was playing before carries on untouched.
        return;
    }
    current_ = name;
    startedAt_ = gameObject()->engine().time().time;
    playing_ = true;
    finished_ = false;
}

void Animator::Stop() {
    playing_ = false;
    finished_ = false;
}

bool Animator::IsPlaying() const {
    return playing_ && (loop || Elapsed() < ClipLength(current_));
}

float Animator::NormalizedTime() const {
    const double length = ClipLength(current_);
    if (finished_)
        return 1;
    if (!playing_)
        return 0;
    // A clip without length counts as run out, which also avoids dividing by zero.
    if (length <= 0)
        return 1;
    const double t = Elapsed() / length;
    // At 2.5 s into a 2 s clip, looping gives 0.25 and a single play gives 1.
    return static_cast<float>(loop ? t - std::floor(t) : std::min(t, 1.0));
}

void Animator::Update() {
    // A finished clip rests at its end; left playing, a later loop = true would bring it back
    // in mid-cycle.
    if (playing_ && !loop && Elapsed() >= ClipLength(current_)) {
        playing_ = false;
        finished_ = true;
    }
}

}  // namespace engine
