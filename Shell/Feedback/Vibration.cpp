/*
 * Sends vibration requests to the engine's current Android bridge, looked up afresh on each call,
 * with the named effects reduced to a fixed duration or pattern.
 */
#include "Shell/Feedback/Vibration.h"

#include "Engine/Platform/Platform.h"

namespace {
// Converts element by element, since vectors of int64_t and long are not interchangeable in
// general.
std::vector<long> ToLongs(const std::vector<int64_t>& pattern) {
    return std::vector<long>(pattern.begin(), pattern.end());
}
}  // namespace

void Vibration::Vibrate(int64_t milliseconds) {
    engine::AndroidBridge::Current().Vibrate(static_cast<long>(milliseconds));
}

void Vibration::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
    engine::AndroidBridge::Current().VibratePattern(ToLongs(pattern), repeat);
}

void Vibration::Vibrate() {
    engine::AndroidBridge::Current().Vibrate(static_cast<long>(defaultMilliseconds));
}

void Vibration::VibratePop() {
    Vibrate(int64_t{15});
}

void Vibration::VibratePeek() {
    Vibrate(int64_t{25});
}

void Vibration::VibrateNope() {
    // Android patterns alternate waiting and vibrating in milliseconds: no wait, 5 on, 5 off, 5
    // on. A repeat of -1 plays it once.
    static const std::vector<int64_t> pattern = {0, 5, 5, 5};
    Vibrate(pattern, -1);
}

void Vibration::Cancel() {
    engine::AndroidBridge::Current().Cancel();
}

bool Vibration::HasVibrator() {
    return engine::AndroidBridge::Current().HasVibrator();
}
