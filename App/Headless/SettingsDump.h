#pragma once

#include <string>

namespace engine {
class SettingsStore;
}

// Every stored key with its value as one JSON object, keys in order: {"Coins": 170, ...}.
std::string SettingsDump(const engine::SettingsStore& store);
