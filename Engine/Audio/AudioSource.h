#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Component.h"

namespace engine {

class Engine;

// Where sounds go: silent and recorded by default; the window plugs in a real mixer.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void Play(uint64_t sourceId, const std::string& clip, float volume, bool loop) = 0;
    virtual void Stop(uint64_t sourceId) = 0;
};

// The engine's audio service: the back-end and a record of what was played (for tests).
class Audio {
  public:
    explicit Audio(Engine&) {}
    void SetBackend(std::unique_ptr<AudioBackend> backend) { backend_ = std::move(backend); }
    AudioBackend* backend() const { return backend_.get(); }
    std::vector<std::string>& played() { return played_; }
    static Audio& Current();

  private:
    std::unique_ptr<AudioBackend> backend_;
    std::vector<std::string> played_;
};

// Plays one named clip. A muted or disabled source plays nothing.
class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource)
  public:
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    float clipLength = 0.25f;

    void Awake() override;
    void OnDisable() override;
    void Play();
    void Stop();
    bool isPlaying() const;

  private:
    double startedAt_ = -1;
    bool playing_ = false;
};

}  // namespace engine
