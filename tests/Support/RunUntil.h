#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "Engine/Core/Engine.h"

// Runs the engine's frames until `done` holds or `deadline` of real time has passed; says which.
// Between frames it sleeps a millisecond, so the workers that answer (HTTP clients, a server on
// another thread) get the processor. The deadline only keeps a broken build from hanging the
// suite: a test that needs it to pass is waiting for the wrong thing.
inline bool RunUntil(engine::Engine& engine, const std::function<bool()>& done,
                     std::chrono::duration<double> deadline) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        engine.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
