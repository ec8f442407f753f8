#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Settings/SettingsStore.h"

namespace engine {

class Engine;

// Game code's way to the settings: forwards to the store bound to the current engine, so two
// engines in one process each play on their own store. With no store bound (or no engine) the
// getters give their defaults and the setters are ignored with a warning, so a missing Bind
// shows up in the log instead of as a crash. Main thread only, like the store: a thread of its
// own has no current engine.
class Settings {
  public:
    // nullptr unbinds; the store must outlive its binding, which ends with the engine. The store
    // tells its failures to save to the engine's notice board from then on.
    static void Bind(Engine& engine, SettingsStore* store);
    // The same for the current engine; with none running there is nothing to bind to.
    static void Bind(SettingsStore* store);

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static std::string GetString(const std::string& key, std::string defaultValue = "");
    static bool HasKey(const std::string& key);

    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, std::string value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Commits what has changed so far at once instead of with the next batch (see
    // SettingsStore::Save); call it after a change that must survive a crash, such as coins
    // credited for a purchase.
    static void Save();
    // Save, then waits until the commit is done (or has failed, see SettingsStore::Flush): for
    // a change the program must not go on without, such as an order written before its
    // checkout opens.
    static void SaveAndWait();

    // Records beside the settings (see SettingsStore::SetRecord): committed with the settings of
    // the same frame, kept by DeleteAll.
    static std::optional<std::string> GetRecord(const std::string& key);
    static void SetRecord(const std::string& key, std::string text);
    static void DeleteRecord(const std::string& key);
    static std::vector<std::pair<std::string, std::string>> Records();

  private:
    static SettingsStore* ForWriting(const char* call, const std::string& key);
};

}  // namespace engine
