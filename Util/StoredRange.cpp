/*
 * Forces ints into a range: Clamp also corrects the settings store and warns on each correction,
 * while SaturatedAdd returns the bounded sum and warns once per name.
 */
#include "Util/StoredRange.h"

#include <algorithm>
#include <climits>
#include <set>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"

int StoredRange::Clamp(const std::string& key, int defaultValue, int lo, int hi) {
    const int stored = engine::Settings::GetInt(key, defaultValue);
    // lo must not exceed hi, or std::clamp is undefined.
    const int kept = std::clamp(stored, lo, hi);
    if (kept != stored) {
        engine::Log::Warning("Stored \"" + key + "\" = " + std::to_string(stored) + " is outside " +
                             std::to_string(lo) + ".." + std::to_string(hi) + "; using " +
                             std::to_string(kept));
        // Later reads under the same limits then pass without a warning.
        engine::Settings::SetInt(key, kept);
    }
    return kept;
}

namespace {
// What has already hit its limit in this run of the game.
struct SaturationLog {
    explicit SaturationLog(engine::Engine&) {}
    std::set<std::string, std::less<>> logged;
};
}  // namespace

int StoredRange::SaturatedAdd(int a, long long b, const char* what) {
    // Widened first: INT_MAX + 1 becomes 2147483648 here and is then cut to 2147483647.
    const long long sum = static_cast<long long>(a) + b;
    const long long kept = std::clamp<long long>(sum, INT_MIN, INT_MAX);
    // insert gives true only for a name not yet in the set.
    if (kept != sum &&
        engine::Engine::Current().GetService<SaturationLog>().logged.insert(what).second)
        engine::Log::Warning(std::string(what) + " reached the end of its range and stays at " +
                             std::to_string(kept));
    return static_cast<int>(kept);
}
