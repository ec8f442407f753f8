#pragma once

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace engine {

// A burst of particles (merge sparks, coin bursts): plays for its duration in game time.
class ParticleEffect : public Component {
    ENGINE_COMPONENT(ParticleEffect)
  public:
    float duration = 1;
    Color color = Color::White();
    int particles = 16;
    // Plays each time its object becomes active, the first time included.
    bool playOnAwake = false;

    void OnEnable() override;
    void Play();
    void Stop();
    bool IsPlaying() const;
    // 0..1 through the burst.
    float Progress() const;

  private:
    double Elapsed() const;
    double startedAt_ = 0;
    bool playing_ = false;
};

}  // namespace engine
