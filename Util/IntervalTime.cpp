/*
 * Each timer compares game time with a stored nextTime when it is polled, and a poll that returns
 * true also sets the next due time, except for the const IsNextTime, which leaves it alone.
 */
#include "Util/IntervalTime.h"

#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"

using engine::Time;

IntervalTime::IntervalTime(float interval)
    : interval(interval), nextTime(Time::Seconds() + interval) {}

IntervalTime::IntervalTime(float start_interval, float interval)
    : interval(interval), nextTime(Time::Seconds() + start_interval) {}

bool IntervalTime::IsNextTime() {
    const float now = Time::Seconds();
    if (now > nextTime) {
        nextTime = now + interval;
        return true;
    }
    return false;
}

bool HighIntervalTime::IsNextTime() {
    const float now = Time::Seconds();
    const float late = now - nextTime;
    if (late >= 0) {
        // Equals the old nextTime plus interval: due at 5 and polled at 5.2 with interval 1, it
        // gives 6, not 6.2.
        nextTime = now + interval - late;
        return true;
    }
    return false;
}

bool IntervalRandomTime::IsAutoNextTime() {
    const float now = Time::Seconds();
    if (nextTime < now) {
        nextTime = now + engine::Random::Range(time.x, time.y);
        return true;
    }
    return false;
}

bool IntervalRandomTime::IsNextTime() const {
    return nextTime < Time::Seconds();
}
