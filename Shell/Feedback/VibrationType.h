#pragma once

#include <cstdint>

// The strengths AudioManager::MakeVibrate takes; only Custom uses the duration passed with it.
enum class VibrationType : int32_t {
    Light = 0,   // the device's default vibration (Vibration::defaultMilliseconds)
    Low = 1,     // 15 ms, the game's usual tap feedback
    Medium = 2,  // 25 ms
    Custom = 3,  // the duration given, in milliseconds
};
