/*
 * Times a burst against the engine's clock: Play records the start, and IsPlaying and Progress
 * work from the time elapsed since, so playing_ stays true past the end of the duration until Stop
 * clears it.
 */
#include "Engine/UI/ParticleEffect.h"

#include <algorithm>

#include "Engine/Core/Engine.h"

namespace engine {

double ParticleEffect::Elapsed() const {
    return gameObject()->engine().time().time - startedAt_;
}

void ParticleEffect::OnEnable() {
    if (playOnAwake)
        Play();
}

void ParticleEffect::Play() {
    startedAt_ = gameObject()->engine().time().time;
    playing_ = true;
}

void ParticleEffect::Stop() {
    playing_ = false;
}

bool ParticleEffect::IsPlaying() const {
    return playing_ && Elapsed() < duration;
}

float ParticleEffect::Progress() const {
    if (!playing_)
        return 0;
    // Keeps the division below from a zero duration; such a burst counts as finished.
    if (duration <= 0)
        return 1;
    return static_cast<float>(std::clamp(Elapsed() / duration, 0.0, 1.0));
}

}  // namespace engine
