/*
 * Renders named sound clips from small tables of notes. Make looks up a Recipe, and Render runs a
 * fresh Voice for each Tone, adds the results into one float buffer and scales that to 16-bit
 * samples. A Voice carries its phase and filter state from sample to sample, so Next must be
 * called once per sample in order. Recipes are built on first use and kept for the whole run, and
 * nothing random enters, so the same name and rate give the same samples.
 */
#include "Engine/Window/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace engine {
namespace {

enum class Wave { Sine, Square, Triangle, Noise };

// One note of a clip. A sweep glides from `from` to `to`; for noise those are the cut-off of its
// low-pass filter, so a rising sweep hisses brighter.
struct Tone {
    Wave wave;
    // Both must be above zero, since the glide is computed from their ratio.
    float from, to;  // Hz
    float at;        // seconds into the clip
    float length;    // seconds
    // Counts only against the other tones of the clip, because Render evens out the peak. In
    // "click", which has a single tone, 0.6 makes no difference to the loudness.
    float gain = 1;
    float attack = 0.004f;  // seconds to full loudness
};

using Recipe = std::vector<Tone>;

// std::less<> lets find take a string_view without building a string. The map's order is also the
// order of Names.
const std::map<std::string, Recipe, std::less<>>& Recipes() {
    static const std::map<std::string, Recipe, std::less<>> recipes{
        {"click", {{Wave::Square, 1600, 1200, 0, 0.035f, 0.6f}}},
        {"coin", {{Wave::Sine, 988, 988, 0, 0.08f}, {Wave::Sine, 1319, 1319, 0.07f, 0.28f}}},
        {"merge",
         {{Wave::Sine, 330, 990, 0, 0.22f},
          {Wave::Triangle, 660, 1320, 0.05f, 0.2f, 0.5f},
          {Wave::Sine, 1568, 1568, 0.2f, 0.18f, 0.5f}}},
        {"deal",
         {{Wave::Noise, 4000, 1500, 0, 0.05f, 0.7f},
          {Wave::Triangle, 700, 350, 0, 0.05f, 0.5f},
          {Wave::Noise, 4000, 1500, 0.08f, 0.05f, 0.7f},
          {Wave::Triangle, 760, 380, 0.08f, 0.05f, 0.5f},
          {Wave::Noise, 4000, 1500, 0.16f, 0.05f, 0.7f},
          {Wave::Triangle, 820, 410, 0.16f, 0.05f, 0.5f}}},
        {"level",
         {{Wave::Triangle, 523, 523, 0, 0.12f},
          {Wave::Triangle, 659, 659, 0.09f, 0.12f},
          {Wave::Triangle, 784, 784, 0.18f, 0.12f},
          {Wave::Triangle, 1047, 1047, 0.27f, 0.35f}}},
        {"unlock",
         {{Wave::Square, 440, 660, 0, 0.08f, 0.5f}, {Wave::Sine, 880, 880, 0.09f, 0.25f}}},
        {"error",
         {{Wave::Square, 220, 220, 0, 0.15f, 0.6f}, {Wave::Square, 165, 165, 0.17f, 0.22f, 0.6f}}},
        {"reward",
         {{Wave::Sine, 784, 784, 0, 0.12f},
          {Wave::Sine, 988, 988, 0.07f, 0.12f},
          {Wave::Sine, 1175, 1175, 0.14f, 0.12f},
          {Wave::Sine, 1568, 1568, 0.21f, 0.2f},
          {Wave::Sine, 2093, 2093, 0.3f, 0.25f, 0.5f}}},
        {"whoosh", {{Wave::Noise, 300, 2500, 0, 0.38f, 1, 0.15f}}},
        // A soft arpeggio that loops under the game; its source plays it quietly.
        {"music",
         {{Wave::Sine, 262, 262, 0, 0.24f, 1, 0.03f},
          {Wave::Sine, 330, 330, 0.24f, 0.24f, 1, 0.03f},
          {Wave::Sine, 392, 392, 0.48f, 0.24f, 1, 0.03f},
          {Wave::Sine, 330, 330, 0.72f, 0.24f, 1, 0.03f}}},
    };
    return recipes;
}

const Recipe& DefaultRecipe() {
    static const Recipe blip{{Wave::Sine, 880, 880, 0, 0.1f}};
    return blip;
}

// Rises over the attack, then falls to exactly zero at the end of the note.
float Envelope(float t, const Tone& tone) {
    const float rise = tone.attack > 0 ? std::min(1.0f, t / tone.attack) : 1.0f;
    // Squaring makes the fall steep at first: halfway through a note the level is 0.5 * 0.5 =
    // 0.25. The clamp matters past the end, where the square of a negative number would grow
    // again.
    const float left = std::max(0.0f, 1 - t / tone.length);
    return rise * left * left;
}

class Voice {
  public:
    Voice(const Tone& tone, int rate) : tone_(tone), rate_(rate) {}

    // t is seconds from the start of the note. The glide follows the ratio: from 330 to 990 Hz
    // over 0.22 s, the middle at 0.11 s is 330 * sqrt(3), about 572 Hz, not 660.
    float Next(float t) {
        // An exponential glide sounds even across octaves.
        const float hz = tone_.from * std::pow(tone_.to / tone_.from, t / tone_.length);
        // phase_ counts cycles and grows by each sample's own share, so the wave stays unbroken
        // while the pitch changes. Keeping only the fraction holds it in the 0 to 1 range that
        // Shape expects and preserves float precision.
        phase_ += hz / rate_;
        phase_ -= std::floor(phase_);
        return Shape(hz) * Envelope(t, tone_) * tone_.gain;
    }

  private:
    float Shape(float hz) {
        constexpr float kTau = 2 * std::numbers::pi_v<float>;
        switch (tone_.wave) {
            case Wave::Sine:
                return std::sin(kTau * phase_);
            case Wave::Square:
                // Square waves are harsh; at half height they sit with the others.
                return phase_ < 0.5f ? 0.5f : -0.5f;
            case Wave::Triangle:
                // Gives 1 at phase 0, 0 at 0.25, -1 at 0.5, and climbs back to 1.
                return 4 * std::abs(phase_ - 0.5f) - 1;
            case Wave::Noise:
                break;
        }
        // A linear congruential generator that relies on unsigned wrap-around. The top 24 bits are
        // used, as the low ones are less random and a float holds 24 bits exactly; dividing by
        // 2^23 and subtracting 1 gives -1 to just under 1.
        noiseState_ = noiseState_ * 1664525u + 1013904223u;
        const float white = static_cast<float>(noiseState_ >> 8) / (1 << 23) - 1;
        // One-pole low-pass: the higher the cut-off, the closer alpha is to 1 and the more noise
        // passes. At 44100 Hz, a cut-off of 4000 gives about 0.43 and 1500 about 0.19.
        const float alpha = 1 - std::exp(-kTau * hz / rate_);
        filtered_ += alpha * (white - filtered_);
        // Doubled to make up for the level the filter takes away.
        return filtered_ * 2;
    }

    Tone tone_;
    int rate_;
    float phase_ = 0;
    uint32_t noiseState_ = 22222;
    float filtered_ = 0;
};

std::vector<int16_t> Render(const Recipe& recipe, int rate) {
    float end = 0;
    // The clip lasts until the latest end among its notes, whichever is listed last. "coin" ends
    // at 0.07 + 0.28 = 0.35 s.
    for (const Tone& tone : recipe)
        end = std::max(end, tone.at + tone.length);
    std::vector<float> mix(static_cast<size_t>(std::ceil(end * rate)) + 1, 0.0f);
    for (const Tone& tone : recipe) {
        Voice voice(tone, rate);
        const auto first = static_cast<size_t>(tone.at * rate);
        const auto count = static_cast<size_t>(tone.length * rate);
        // Overlapping notes add up here and may pass 1; the scaling below brings them back into
        // range.
        for (size_t i = 0; i < count && first + i < mix.size(); ++i)
            mix[first + i] += voice.Next(static_cast<float>(i) / rate);
    }
    // Every clip peaks at the same level; the source's volume sets how loud it plays.
    float peak = 0;
    for (float s : mix)
        peak = std::max(peak, std::abs(s));
    // The loudest sample lands at 0.8 * 32767, about 26214, so the conversion to int16_t cannot
    // overflow. A silent mix gets 0 instead of a division by zero.
    const float scale = peak > 0 ? 0.8f * 32767 / peak : 0;
    std::vector<int16_t> samples(mix.size());
    std::transform(mix.begin(), mix.end(), samples.begin(),
                   [&](float s) { return static_cast<int16_t>(std::lround(s * scale)); });
    return samples;
}

}  // namespace

const std::vector<std::string>& ClipSynth::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, recipe] : Recipes())
            out.push_back(name);
        return out;
    }();
    return names;
}

bool ClipSynth::Knows(std::string_view name) {
    return Recipes().find(name) != Recipes().end();
}

std::vector<int16_t> ClipSynth::Make(std::string_view name, int sampleRate) {
    // Keeps the rate a usable divisor: 0 or a negative value renders as 8000.
    sampleRate = std::clamp(sampleRate, 8000, 192000);
    const auto it = Recipes().find(name);
    return Render(it != Recipes().end() ? it->second : DefaultRecipe(), sampleRate);
}

}  // namespace engine
