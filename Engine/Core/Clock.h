#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// Where frame times and the wall clock come from: real for the window, manual (fixed frames)
// for tests and headless runs, so every delay can be checked to the frame.
class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds of real time since the previous call (the first call gives one frame).
    virtual double NextFrameDelta() = 0;
    // Seconds since the clock was made.
    virtual double RealSinceStart() const = 0;
    // Unix time in seconds, with fractions.
    virtual double WallNow() const = 0;
};

class ManualClock : public Clock {
  public:
    // With a fixed wall start (a seeded run) the wall clock repeats exactly; otherwise it starts
    // at the system time and still advances only with the frames.
    explicit ManualClock(double frameSeconds = 1.0 / 60.0, double wallStart = -1);
    double NextFrameDelta() override;
    double RealSinceStart() const override { return elapsed_; }
    double WallNow() const override { return wallStart_ + elapsed_; }
    double frameSeconds() const { return frameSeconds_; }

  private:
    double frameSeconds_;
    double wallStart_;
    double elapsed_ = 0;
};

class RealClock : public Clock {
  public:
    RealClock();
    double NextFrameDelta() override;
    double RealSinceStart() const override;
    double WallNow() const override;

  private:
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
    bool first_ = true;
};

}  // namespace engine
