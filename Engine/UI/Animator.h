#pragma once

#include <map>

#include <string>
#include "Engine/Core/Math.h"

#include "Engine/Core/Component.h"

namespace engine {

// A player of named clips of known length (the scene gives clip names and lengths); playing one
// runs it for its length in game time.
class Animator : public Component {
    ENGINE_COMPONENT(Animator)
  public:
    std::map<std::string, float> clips;  // name -> length in seconds
    std::string defaultClip;
    bool loop = false;

    void Play(const std::string& clip = {});
    void Stop();
    bool IsPlaying() const;
    const std::string& currentClip() const { return current_; }
    float ClipLength(const std::string& clip) const;
    // 0..1 through the current clip.
    float NormalizedTime() const;
    void Update() override;

  private:
    std::string current_;
    double startedAt_ = 0;
    bool playing_ = false;
};

// A burst of particles (merge sparks, coin bursts): plays for its duration in game time.
class ParticleEffect : public Component {
    ENGINE_COMPONENT(ParticleEffect)
  public:
    float duration = 1;
    Color color = Color::White();
    int particles = 16;
    bool playOnAwake = false;

    void Awake() override;
    void Play();
    void Stop();
    bool IsPlaying() const;
    // 0..1 through the burst.
    float Progress() const;

  private:
    double startedAt_ = 0;
    bool playing_ = false;
};

}  // namespace engine
