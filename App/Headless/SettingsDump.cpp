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
    // The keys come sorted and unique, so each is appended: a lookup per key (what operator[]
    // of an ordered object does) would make the dump quadratic in the number of keys.
    auto& members = dump.get_ref<nlohmann::ordered_json::object_t&>();
    for (auto& [key, value] : store.All()) {
        if (const int* i = std::get_if<int>(&value))
            members.emplace_back(std::move(key), *i);
        else if (const float* f = std::get_if<float>(&value))
            members.emplace_back(std::move(key), ShortestOf(*f));
        else
            members.emplace_back(std::move(key), std::move(std::get<std::string>(value)));
    }
    return JsonLine(dump);
}
