#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Audio/AudioSource.h"

struct Mix_Chunk;

namespace engine {

// Plays the engine's audio sources through SDL_mixer with clips synthesised at start. Without a
// usable audio device it logs one warning and stays silent; a game never fails for want of
// sound.
class SdlAudioBackend : public AudioBackend {
  public:
    SdlAudioBackend();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    // A source plays one clip at a time: playing again restarts it.
    void Play(uint64_t sourceId, const std::string& clip, float volume, bool loop) override;
    void Stop(uint64_t sourceId) override;

    bool IsOpen() const { return open_; }
    bool IsPlaying(uint64_t sourceId) const;
    // Sounds playing now, of every source.
    int PlayingCount() const;

  private:
    struct FreeChunk {
        void operator()(Mix_Chunk* chunk) const;
    };
    struct Clip {
        // The chunk reads these samples in place, so they live exactly as long as it does.
        std::vector<int16_t> samples;
        std::unique_ptr<Mix_Chunk, FreeChunk> chunk;
    };
    bool Open();
    Mix_Chunk* ChunkFor(const std::string& name);
    // The channel the source last played on, or -1 when another source took it since.
    int ChannelOf(uint64_t sourceId) const;

    bool open_ = false;
    bool audioStarted_ = false;
    std::map<std::string, Clip> clips_;
    std::unordered_map<uint64_t, int> channelOfSource_;
    std::vector<uint64_t> sourceOnChannel_;
};

}  // namespace engine
