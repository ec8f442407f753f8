#include "Engine/Audio/AudioSource.h"

#include <exception>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GuardedCall.h"
#include "Engine/Core/Log.h"

namespace engine {
namespace {

// A mixer that fails (a missing file, a closed device) costs a warning, never the frame.
template <class Call>
void ToBackend(AudioBackend* backend, const char* what, Call call) {
    if (!backend)
        return;
    GuardedCall(
        std::string("Audio back-end, asked to ") + what, [&] { call(*backend); },
        LogLevel::Warning);
}

}  // namespace

void AudioSource::Awake() {
    if (playOnAwake)
        Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Play() {
    if (!isActiveAndEnabled() || mute || clip.empty())
        return;
    Engine& engine = gameObject()->engine();
    Audio& audio = engine.GetService<Audio>();
    audio.played().push_back(clip);
    // Sounds run in real time: a paused game (time scale 0) still finishes its click sound.
    startedAt_ = engine.time().unscaledTime;
    playing_ = true;
    ToBackend(audio.backend(), "play",
              [&](AudioBackend& backend) { backend.Play(InstanceId(), clip, volume, loop); });
}

void AudioSource::Stop() {
    if (!playing_)
        return;
    playing_ = false;
    Audio& audio = gameObject()->engine().GetService<Audio>();
    ToBackend(audio.backend(), "stop", [&](AudioBackend& backend) { backend.Stop(InstanceId()); });
}

bool AudioSource::isPlaying() const {
    if (!playing_)
        return false;
    return loop || gameObject()->engine().time().unscaledTime - startedAt_ < clipLength;
}

}  // namespace engine
