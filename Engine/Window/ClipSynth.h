#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The game's sound effects made from tones at start-up, so it ships no sound files: short sine,
// square, triangle and noise blips with envelopes that start and end at silence (no clicks).
class ClipSynth {
  public:
    static constexpr int kSampleRate = 44100;

    // The clips it knows: click, coin, merge, deal, level, unlock, error, reward, whoosh.
    static const std::vector<std::string>& Names();
    static bool Knows(std::string_view name);
    // Mono signed 16-bit samples; a name it does not know gets the default blip.
    static std::vector<int16_t> Make(std::string_view name, int sampleRate = kSampleRate);
};

}  // namespace engine
