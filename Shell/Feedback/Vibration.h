#pragma once

#include <cstdint>
#include <vector>

// The device's vibrator, reached through the engine's Android bridge.
class Vibration {
  public:
    static void Vibrate(int64_t milliseconds);
    // An Android pattern in milliseconds (wait, vibrate, pause, vibrate, ...); repeat is the
    // index the pattern loops from, -1 to play it once.
    static void Vibrate(const std::vector<int64_t>& pattern, int repeat);
    // The engine's default handheld vibration.
    static void Vibrate();
    // 15 ms and 25 ms; a double 5 ms buzz, once.
    static void VibratePop();
    static void VibratePeek();
    static void VibrateNope();
    static void Cancel();
    static bool HasVibrator();
    // The default handheld vibration lasts this long (milliseconds).
    static constexpr int64_t defaultMilliseconds = 400;
};
