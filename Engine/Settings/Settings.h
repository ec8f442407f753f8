#pragma once

#include <string>

namespace engine {

class SettingsStore;

// The game's view of the settings store: static calls on the bound store, as phone code calls
// its player preferences. With no store bound, getters give the default and setters warn.
class Settings {
public:
    static void Bind(SettingsStore* store);
    static SettingsStore* Bound();

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
};

}  // namespace engine
