#pragma once

#include <string>

// Stored values come from a file on the device that may be damaged or edited by hand. Each owner
// reads its values through here with the range its rules allow, so a value outside it is
// replaced by the nearest bound, stored back and logged, instead of driving the game into
// states it was never built for (a negative balance, a level past the coin catalogue).
struct StoredRange {
    // The stored int under key (defaultValue when absent), within [lo, hi].
    static int Clamp(const std::string& key, int defaultValue, int lo, int hi);
    // a + b without wrapping: a result past the int range stops at its end, and `what` is logged
    // once per run so a runaway counter does not flood the log.
    static int SaturatedAdd(int a, long long b, const char* what);
};
