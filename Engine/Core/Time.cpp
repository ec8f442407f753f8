/*
 * Reads fall back to default clocks when no engine is current; setting the time scale then does
 * nothing.
 */
#include "Engine/Core/Time.h"

#include "Engine/Core/Engine.h"

namespace engine {

const Time& Time::Now() {
    static const Time idle;
    auto* engine = Engine::TryCurrent();
    return engine ? engine->time() : idle;
}

void Time::SetTimeScale(double scale) {
    if (auto* engine = Engine::TryCurrent())
        engine->time().timeScale = scale < 0 ? 0 : scale;
}

}  // namespace engine
