#pragma once

#include <cstdint>

// The client's clock in Unix seconds: the device time given at start-up, advanced by the
// engine's real-time counter. Every timestamp of both API clients comes from here.
class ServerTimeTool {
  public:
    // The Unix time last Set, and the engine's real-time counter at that moment; the clock is
    // the one plus the counter's advance since.
    static inline double serverTimeSpanSeconds = 0;
    static inline double realtimeSinceStartup = 0;
    // The same pair for the time the login reported.
    static inline double serverLoginTimeSpanSeconds = 0;
    static inline double realtimeLoginSinceStartup = 0;

    static double ServerTimeSpanSeconds();
    // Rounded to the nearest second, halves to even; std::overflow_error past 32 bits.
    static int32_t ServerTimeSpanSecondsInt32();
    static double ServerLoginTimeSpanSeconds();

    // Ignored unless seconds is positive and differs from the stored value.
    static void Set(double seconds);
    static void SetLogin(double seconds);
    // Local date and time of a Unix time.
    struct LocalDateTime {
        int year, month, day, hour, minute, second;
    };
    static LocalDateTime TimeSpanToDateTime(int64_t seconds);

  private:
    static double RealtimeNow();
};
