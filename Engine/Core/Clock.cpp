/*
 * Supplies frame deltas and wall time, either in fixed steps that advance only when NextFrameDelta
 * is called, or measured from the system. RealClock takes deltas from the steady clock, so changes
 * to the system time do not disturb them.
 */
#include "Engine/Core/Clock.h"

namespace engine {

ManualClock::ManualClock(double frameSeconds, double wallStart)
    : frameSeconds_(frameSeconds),
      wallStart_(wallStart >= 0 ? wallStart
                                : std::chrono::duration<double>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count()) {}

double ManualClock::NextFrameDelta() {
    elapsed_ += frameSeconds_;
    return frameSeconds_;
}

RealClock::RealClock() : start_(std::chrono::steady_clock::now()), last_(start_) {}

double RealClock::NextFrameDelta() {
    const auto now = std::chrono::steady_clock::now();
    // There is no earlier frame to measure from, so the time spent between construction and the
    // first frame is left out.
    if (first_) {
        first_ = false;
        last_ = now;
        return 1.0 / 60.0;
    }
    const double delta = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return delta;
}

double RealClock::RealSinceStart() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double RealClock::WallNow() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace engine
