#pragma once

#include <cstdint>
#include <functional>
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
    using BackendMaker = std::function<std::unique_ptr<AudioBackend>()>;

    explicit Audio(Engine&) {}
    void SetBackend(std::unique_ptr<AudioBackend> backend) {
        maker_ = nullptr;
        backend_ = std::move(backend);
    }
    // A back-end made when the first sound needs it or OpenBackend is called, whichever comes
    // first: opening a sound device takes milliseconds a window would rather spend on its first
    // picture. A maker that throws leaves the game silent, with the reason logged.
    void SetBackendMaker(BackendMaker maker) {
        backend_.reset();
        maker_ = std::move(maker);
    }
    // The back-end, made now if a maker is waiting; nothing when there is none.
    AudioBackend* OpenBackend();
    AudioBackend* backend() { return OpenBackend(); }
    std::vector<std::string>& played() { return played_; }
    static Audio& Current();

  private:
    BackendMaker maker_;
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
