#include "Engine/Window/SdlAudioBackend.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Platform/SharedLibrary.h"
#include "Engine/Render/SdlLibrary.h"
#include "Engine/Window/ClipSynth.h"

namespace engine {
namespace {

constexpr int kChannels = 32;
constexpr int kBufferSamples = 1024;
constexpr const char* kDefaultClip = "";

// SDL_mixer is opened when a window plugs in the sound, not linked: with its decoders and their
// libraries it is a third of what a start loads and relocates, and a headless run never plays.
// Its ABI name stays the same across SDL_mixer 2.x.
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

struct Mixer {
    decltype(&::Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_GroupAvailable) GroupAvailable = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    std::string problem;
};

Mixer LoadMixer() {
    Mixer m;
    try {
        const SharedLibrary library(kMixerLibrary);
        library.Bind(m.OpenAudioDevice, "Mix_OpenAudioDevice");
        library.Bind(m.AllocateChannels, "Mix_AllocateChannels");
        library.Bind(m.CloseAudio, "Mix_CloseAudio");
        library.Bind(m.QuickLoad_RAW, "Mix_QuickLoad_RAW");
        library.Bind(m.FreeChunk, "Mix_FreeChunk");
        library.Bind(m.GroupAvailable, "Mix_GroupAvailable");
        library.Bind(m.Volume, "Mix_Volume");
        library.Bind(m.PlayChannel, "Mix_PlayChannel");
        library.Bind(m.HaltChannel, "Mix_HaltChannel");
        library.Bind(m.Playing, "Mix_Playing");
    } catch (const std::runtime_error& e) {
        m = Mixer{};
        m.problem = e.what();
    }
    return m;
}

const Mixer& Mix() {
    static const Mixer mixer = LoadMixer();
    return mixer;
}

}  // namespace

void SdlAudioBackend::FreeChunk::operator()(Mix_Chunk* chunk) const {
    Mix().FreeChunk(chunk);
}

SdlAudioBackend::SdlAudioBackend() {
    open_ = Open();
    if (!open_)
        return;
    for (const std::string& name : ClipSynth::Names())
        ChunkFor(name);
    ChunkFor(kDefaultClip);
}

SdlAudioBackend::~SdlAudioBackend() {
    if (open_) {
        Mix().HaltChannel(-1);
        clips_.clear();
        Mix().CloseAudio();
    }
    if (audioStarted_)
        Sdl().QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::Open() {
    if (!Mix().Playing) {
        Log::Warning("Sound is off: " + Mix().problem);
        return false;
    }
    if (Sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("Sound is off: no audio system: ") + Sdl().GetError());
        return false;
    }
    audioStarted_ = true;
    // Allowing no changes makes SDL convert for the device, so the clips can be made once in
    // this very format and handed to the mixer as they are.
    if (Mix().OpenAudioDevice(ClipSynth::kSampleRate, AUDIO_S16SYS, 1, kBufferSamples, nullptr,
                              0) != 0) {
        Log::Warning(std::string("Sound is off: cannot open the audio device: ") +
                     Sdl().GetError());
        return false;
    }
    Mix().AllocateChannels(kChannels);
    sourceOnChannel_.assign(kChannels, 0);
    return true;
}

Mix_Chunk* SdlAudioBackend::ChunkFor(const std::string& name) {
    const std::string& key = ClipSynth::Knows(name) ? name : kDefaultClip;
    auto it = clips_.find(key);
    if (it == clips_.end()) {
        it = clips_.emplace(key, Clip{ClipSynth::Make(key), nullptr}).first;
        auto& samples = it->second.samples;
        it->second.chunk.reset(Mix().QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.data()),
                                                   static_cast<Uint32>(samples.size() * 2)));
    }
    return it->second.chunk.get();
}

// If source 7 played on channel 3 and source 9 got that channel later, sourceOnChannel_[3] is 9
// and source 7 gets -1, so stopping 7 leaves 9 playing.
int SdlAudioBackend::ChannelOf(uint64_t sourceId) const {
    const auto it = channelOfSource_.find(sourceId);
    if (it == channelOfSource_.end() || sourceOnChannel_[it->second] != sourceId)
        return -1;
    return it->second;
}

void SdlAudioBackend::Play(uint64_t sourceId, const std::string& clip, float volume, bool loop) {
    if (!open_)
        return;
    Stop(sourceId);
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk)
        return;
    // The volume is set before the sound starts, so its first samples are not too loud.
    const int channel = Mix().GroupAvailable(-1);
    if (channel < 0 || channel >= kChannels)
        return;  // every channel is busy: this sound is dropped, the game goes on
    const float level = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    Mix().Volume(channel, static_cast<int>(std::lround(level * MIX_MAX_VOLUME)));
    if (Mix().PlayChannel(channel, chunk, loop ? -1 : 0) < 0)
        return;
    channelOfSource_[sourceId] = channel;
    sourceOnChannel_[channel] = sourceId;
}

void SdlAudioBackend::Stop(uint64_t sourceId) {
    if (!open_)
        return;
    const int channel = ChannelOf(sourceId);
    if (channel >= 0)
        Mix().HaltChannel(channel);
    channelOfSource_.erase(sourceId);
}

bool SdlAudioBackend::IsPlaying(uint64_t sourceId) const {
    if (!open_)
        return false;
    const int channel = ChannelOf(sourceId);
    return channel >= 0 && Mix().Playing(channel) != 0;
}

int SdlAudioBackend::PlayingCount() const {
    return open_ ? Mix().Playing(-1) : 0;
}

}  // namespace engine
