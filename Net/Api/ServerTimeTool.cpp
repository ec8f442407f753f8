/*
 * Keeps two clocks, general and login, each as a base time in seconds paired with the engine
 * counter's reading when it was stored. Reading a clock adds the counter's advance since then, so
 * base and reading must change together.
 */
#include "Net/Api/ServerTimeTool.h"

#include <cfenv>
#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Time.h"

double ServerTimeTool::RealtimeNow() {
    return engine::Engine::TryCurrent() ? engine::Time::Now().realtimeSinceStartup : 0.0;
}

double ServerTimeTool::ServerTimeSpanSeconds() {
    return serverTimeSpanSeconds + (RealtimeNow() - realtimeSinceStartup);
}

int32_t ServerTimeTool::ServerTimeSpanSecondsInt32() {
    const double seconds = ServerTimeSpanSeconds();
    const int saved = std::fegetround();
    // nearbyint follows the thread's rounding mode, so it is set for this call and then restored;
    // 2.5 gives 2 and 3.5 gives 4.
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(seconds);
    std::fesetround(saved);
    // Written as a negated range test so that NaN, which fails both comparisons, throws too.
    if (!(rounded >= std::numeric_limits<int32_t>::min() &&
          rounded <= std::numeric_limits<int32_t>::max()))
        throw std::overflow_error("the server time does not fit 32 bits");
    return static_cast<int32_t>(rounded);
}

double ServerTimeTool::ServerLoginTimeSpanSeconds() {
    return serverLoginTimeSpanSeconds + (RealtimeNow() - realtimeLoginSinceStartup);
}

void ServerTimeTool::Set(double seconds) {
    // The negated test also rejects NaN. An equal value returns early, so the clock runs on from
    // its earlier anchor.
    if (!(seconds > 0) || seconds == serverTimeSpanSeconds)
        return;
    serverTimeSpanSeconds = seconds;
    realtimeSinceStartup = RealtimeNow();
}

void ServerTimeTool::SetLogin(double seconds) {
    serverLoginTimeSpanSeconds = seconds;
    realtimeLoginSinceStartup = RealtimeNow();
}

ServerTimeTool::LocalDateTime ServerTimeTool::TimeSpanToDateTime(int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from 0: 125 and 0 become 2025 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}
