#pragma once

#include "Engine/Core/Math.h"

// Polled timers on game time.
class IntervalTime {
  public:
    float interval = 0;
    float nextTime = 0;
    explicit IntervalTime(float interval);
    IntervalTime(float start_interval, float interval);
    bool IsNextTime();
    void ForceNextTime() { nextTime = 0; }
};

// Carries the lateness of a poll into the next period, so the average period stays the interval.
class HighIntervalTime {
  public:
    float interval = 0;
    float nextTime = 0;
    explicit HighIntervalTime(float interval) : interval(interval) {}
    bool IsNextTime();
};

// Waits a random time between x and y.
class IntervalRandomTime {
  public:
    engine::Vector2 time;
    float nextTime = 0;
    IntervalRandomTime(float x, float y) : time(x, y) {}
    bool IsAutoNextTime();
    bool IsNextTime() const;
    float x() const { return time.x; }
    float y() const { return time.y; }
};
