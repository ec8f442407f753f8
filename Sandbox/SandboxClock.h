#pragma once

#include <chrono>
#include <functional>

namespace sandbox {

// Unix seconds, with fractions. The sandbox reads every "now" through one of these so that the
// game can hand it its own wall clock: a seeded run then sees the same times on both sides.
// Called from the server's threads, so it must be safe to call from any thread.
using Clock = std::function<double()>;

inline double SystemSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace sandbox
