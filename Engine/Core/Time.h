#pragma once

#include <cstdint>

namespace engine {

// The clocks of the current frame. Game time is scaled by the time scale; everything the game
// delays is measured in game time unless it says otherwise. Read once per frame by the engine.
class Time {
  public:
    static constexpr double kFixedStep = 0.02;
    // Sums of frame times drift; a wait that is due within this margin is due.
    static constexpr double kEpsilon = 1e-6;
    // A long stall (a debugger, a slow disk) must not make the game jump by seconds.
    static constexpr double kMaxDelta = 1.0 / 3.0;

    double time = 0;
    double deltaTime = 0;
    double unscaledTime = 0;
    double unscaledDeltaTime = 0;
    double realtimeSinceStartup = 0;
    double fixedTime = 0;
    double timeScale = 1;
    double wallClock = 0;
    uint64_t frameCount = 0;
    int targetFrameRate = 60;

    // Static access to the current engine's clocks, as game code reads them.
    static const Time& Now();
    static float Seconds() { return static_cast<float>(Now().time); }
    static float Delta() { return static_cast<float>(Now().deltaTime); }
    static double Wall() { return Now().wallClock; }
    static uint64_t Frame() { return Now().frameCount; }
    static void SetTimeScale(double scale);
    static double TimeScale() { return Now().timeScale; }
};

}  // namespace engine
