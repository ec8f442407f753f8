/*
 * Checks synthesised clips as plain sample lists, then plays clips through the SDL mixer under
 * numeric source ids. Each playback test picks the audio driver through the environment before it
 * builds the backend, because SDL reads the variable when audio is opened. The guard that sets it
 * is declared first and therefore destroyed last, after the backend has gone. Play, Stop and
 * IsPlaying meet only through the source id, for which the engine's own audio sources use their
 * instance id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Window/ClipSynth.h"
#include "Engine/Window/SdlAudioBackend.h"

namespace engine {
namespace {

// Sets SDL's audio driver for one test and puts the old value back.
class AudioDriver {
  public:
    explicit AudioDriver(const char* name) {
        // Copied into a string before setenv runs, because the pointer from getenv may not stay
        // valid once the variable changes.
        if (const char* old = std::getenv("SDL_AUDIODRIVER"))
            old_ = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (old_)
            setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

  private:
    // Empty when the variable was not set at all, which is different from being set to an empty
    // value: the destructor then removes it.
    std::optional<std::string> old_;
};

// Loudest absolute sample in the half-open range from..to, with the end cut to the clip's length.
// An empty range gives 0.
int Peak(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

TEST(WindowClipSynthTest, EveryGameSoundIsAShortAudibleBlipWithoutClicks) {
    const std::vector<std::string> needed = {"click",  "coin",  "merge",  "deal",  "level",
                                             "unlock", "error", "reward", "whoosh"};
    const int rate = ClipSynth::kSampleRate;
    for (const std::string& name : needed) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ClipSynth::Knows(name));
        const std::vector<int16_t> samples = ClipSynth::Make(name);
        const double seconds = static_cast<double>(samples.size()) / rate;
        EXPECT_GT(seconds, 0.02);
        EXPECT_LT(seconds, 1.0);
        // Full scale is 32767, so the loudest sample must pass about 61 percent of it.
        EXPECT_GT(Peak(samples, 0, samples.size()), 20000);
        // Starts and ends at silence, so playing it does not click.
        EXPECT_LT(std::abs(samples.front()), 1500);
        // The last 1/500 of a second, which is 88 samples at a rate of 44100. The subtraction is
        // unsigned, so the clip must hold at least that many.
        EXPECT_LT(Peak(samples, samples.size() - rate / 500, samples.size()), 1500);
    }
}

TEST(WindowClipSynthTest, SoundsDifferAndUnknownNamesGetTheDefaultBlip) {
    const auto& names = ClipSynth::Names();
    // Starting j after i compares each pair once and never a clip with itself.
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(ClipSynth::Make(names[i]), ClipSynth::Make(names[j]))
                << names[i] << " and " << names[j];
    EXPECT_FALSE(ClipSynth::Knows("no such clip"));
    const auto fallback = ClipSynth::Make("no such clip");
    EXPECT_FALSE(fallback.empty());
    EXPECT_EQ(fallback, ClipSynth::Make("another unknown"));
    // A clip lasts as long at any sample rate.
    EXPECT_NEAR(ClipSynth::Make("coin", 22050).size() * 2.0, ClipSynth::Make("coin").size(), 4);
}

TEST(WindowAudioTest, PlaysAndStopsEachSourceOnItsOwn) {
    AudioDriver driver("dummy");
    SdlAudioBackend audio;
    ASSERT_TRUE(audio.IsOpen());
    audio.Play(1, "whoosh", 1, false);
    // Looped, so it cannot end by itself before the later checks.
    audio.Play(2, "error", 0.5f, true);
    audio.Play(3, "a clip nobody made", 1, false);
    EXPECT_TRUE(audio.IsPlaying(1));
    EXPECT_TRUE(audio.IsPlaying(2));
    EXPECT_TRUE(audio.IsPlaying(3));

    audio.Stop(1);
    EXPECT_FALSE(audio.IsPlaying(1));
    EXPECT_TRUE(audio.IsPlaying(2));
    // Playing again restarts the source rather than adding a second voice.
    EXPECT_EQ(audio.PlayingCount(), 2);
    audio.Play(2, "level", 1, false);
    EXPECT_TRUE(audio.IsPlaying(2));
    EXPECT_EQ(audio.PlayingCount(), 2);
    audio.Stop(2);
    EXPECT_FALSE(audio.IsPlaying(2));
    // Stopping what never played, or twice, is harmless.
    audio.Stop(2);
    audio.Stop(99);
    EXPECT_TRUE(audio.IsPlaying(3));
}

TEST(WindowAudioTest, StoppingASourceLeavesTheOneThatTookItsChannel) {
    AudioDriver driver("dummy");
    SdlAudioBackend audio;
    ASSERT_TRUE(audio.IsOpen());
    audio.Play(1, "click", 1, false);
    // The mixer plays in real time: wait (bounded) for the click to end by itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (audio.IsPlaying(1) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // If source 1 were still playing, its channel would not be free for source 2 and the check
    // below would prove nothing.
    ASSERT_FALSE(audio.IsPlaying(1));
    // Source 2 gets the channel source 1 had; source 1's late Stop must not silence it.
    audio.Play(2, "whoosh", 1, true);
    audio.Stop(1);
    // Source 2 loops, so it can be silent here only if source 1's Stop reached its channel.
    EXPECT_TRUE(audio.IsPlaying(2));
}

TEST(WindowAudioTest, OddVolumesAndManySoundsAtOnceAreHarmless) {
    AudioDriver driver("dummy");
    SdlAudioBackend audio;
    ASSERT_TRUE(audio.IsOpen());
    // Negative, far too large and not-a-number volumes need only be survived. How loud they come
    // out is not checked.
    audio.Play(1, "coin", -3, false);
    audio.Play(2, "coin", 40, false);
    audio.Play(3, "coin", std::nanf(""), false);
    // Far more sounds than channels: the extra ones are dropped, the rest keep playing.
    for (uint64_t id = 10; id < 100; ++id)
        audio.Play(id, "reward", 1, true);
    // The looped sounds never give their channels back, so the early source 10 keeps its place and
    // the late source 99 finds none. Newcomers are dropped rather than pushing out older sounds.
    EXPECT_TRUE(audio.IsPlaying(10));
    EXPECT_FALSE(audio.IsPlaying(99));
    EXPECT_EQ(audio.PlayingCount(), 32);
}

TEST(WindowAudioTest, WithoutAnAudioDeviceItWarnsOnceAndStaysSilent) {
    AudioDriver driver("no-such-driver");
    // Must exist before the backend, whose constructor is where opening the device fails.
    Log::Capture capture;
    SdlAudioBackend audio;
    EXPECT_FALSE(audio.IsOpen());
    // Using the closed backend must add no second warning, which the count below would show.
    audio.Play(1, "coin", 1, false);
    audio.Stop(1);
    EXPECT_FALSE(audio.IsPlaying(1));
    int warnings = 0;
    for (const auto& line : capture.Lines())
        warnings += line.level == LogLevel::Warning;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Sound is off"));
}

TEST(WindowAudioTest, AudioSourcesOfTheEngineReachTheMixer) {
    AudioDriver driver("dummy");
    Engine engine;
    auto backend = std::make_unique<SdlAudioBackend>();
    // Taken before ownership moves to the engine's audio service, and usable only while that
    // service keeps the backend.
    SdlAudioBackend* mixer = backend.get();
    ASSERT_TRUE(mixer->IsOpen());
    engine.GetService<Audio>().SetBackend(std::move(backend));
    auto* object = engine.CreateObject("Speaker");
    auto* source = object->AddComponent<AudioSource>();
    source->clip = "merge";
    source->Play();
    EXPECT_TRUE(mixer->IsPlaying(source->InstanceId()));
    source->Stop();
    EXPECT_FALSE(mixer->IsPlaying(source->InstanceId()));
}

}  // namespace
}  // namespace engine
