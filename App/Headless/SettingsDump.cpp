#include "App/Headless/SettingsDump.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "App/Headless/JsonLine.h"

#include "Engine/Settings/SettingsStore.h"

namespace {
// A float printed through double would show its binary noise (0.1f as 0.10000000149011612);
// the shortest text that reads back as the same float is what was stored.
double ShortestOf(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = value;
    if (ec == std::errc())
        std::from_chars(buffer, end, shortest);
    return shortest;
}
}  // namespace

std::string SettingsDump(const engine::SettingsStore& store) {
    nlohmann::ordered_json dump = nlohmann::ordered_json::object();
    for (const auto& [key, value] : store.All()) {
        if (const int* i = std::get_if<int>(&value))
            dump[key] = *i;
        else if (const float* f = std::get_if<float>(&value))
            dump[key] = ShortestOf(*f);
        else
            dump[key] = std::get<std::string>(value);
    }
    return JsonLine(dump);
}
