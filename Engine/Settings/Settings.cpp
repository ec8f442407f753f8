/*
 * Static calls find the current engine, take the store bound to it and forward to that store.
 * Reads go through CurrentStore and fall back quietly to a default or an empty result. Writes go
 * through ForWriting, which logs when there is no store to take them. The binding and its warning
 * flag live in a per-engine service, so nothing is shared between engines.
 */
#include "Engine/Settings/Settings.h"

#include <utility>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/NoticeBoard.h"

namespace engine {
namespace {

// The store one engine's game code reads and writes: a second engine in the process (a test
// with two, a relaunch) binds its own, or none.
struct BoundStore {
    explicit BoundStore(Engine&) {}
    SettingsStore* store = nullptr;
    // One warning per stretch without a store: a frame can make dozens of writes.
    bool warnedUnbound = false;
};

// Gives null both without an engine and with an engine that has no store, so the getters need a
// single test for the two cases.
SettingsStore* CurrentStore() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->GetService<BoundStore>().store : nullptr;
}

}  // namespace

void Settings::Bind(Engine& engine, SettingsStore* store) {
    BoundStore& bound = engine.GetService<BoundStore>();
    bound.store = store;
    // A new binding, or an unbinding, starts a new stretch: the next write that finds no store is
    // logged again.
    bound.warnedUnbound = false;
    if (store)
        store->ReportTo(NoticeBoard::Of(engine).Handle());
}

void Settings::Bind(SettingsStore* store) {
    // Unbinding without an engine stays silent, since there is no binding to end; only a real
    // store that gets dropped is worth a warning.
    if (Engine* engine = Engine::TryCurrent())
        Bind(*engine, store);
    else if (store)
        Log::Warning(
            "Settings::Bind ignored: no engine is running; make the engine first, then "
            "bind its store");
}

// Returns the store to write to, or null after dealing with the warning, so each setter only has
// to test the pointer. The call argument is the setter's own name, used for the log text.
SettingsStore* Settings::ForWriting(const char* call, const std::string& key) {
    Engine* engine = Engine::TryCurrent();
    BoundStore* bound = engine ? &engine->GetService<BoundStore>() : nullptr;
    if (bound && bound->store)
        return bound->store;
    // Without an engine there is nowhere to remember the warning, so each write says it.
    if (bound && std::exchange(bound->warnedUnbound, true))
        return nullptr;
    // Long keys are cut to 64 bytes to keep the log line short. SetInt on "volume" is logged as
    // Settings::SetInt("volume"), while calls without a key pass an empty one and show as
    // Settings::Save().
    const std::string argument = key.empty() ? "" : "\"" + key.substr(0, 64) + "\"";
    Log::Warning(std::string("Settings::") + call + "(" + argument + ") ignored: " +
                 (engine ? "no settings store is bound; call Settings::Bind(&store) at start-up"
                         : "no engine is running"));
    return nullptr;
}

int Settings::GetInt(const std::string& key, int defaultValue) {
    const SettingsStore* store = CurrentStore();
    return store ? store->GetInt(key, defaultValue) : defaultValue;
}

float Settings::GetFloat(const std::string& key, float defaultValue) {
    const SettingsStore* store = CurrentStore();
    return store ? store->GetFloat(key, defaultValue) : defaultValue;
}

std::string Settings::GetString(const std::string& key, std::string defaultValue) {
    const SettingsStore* store = CurrentStore();
    // Only one branch runs, so the default is moved from once, whichever way it goes.
    return store ? store->GetString(key, std::move(defaultValue)) : std::move(defaultValue);
}

bool Settings::HasKey(const std::string& key) {
    const SettingsStore* store = CurrentStore();
    return store && store->HasKey(key);
}

void Settings::SetInt(const std::string& key, int value) {
    if (auto* store = ForWriting("SetInt", key))
        store->SetInt(key, value);
}

void Settings::SetFloat(const std::string& key, float value) {
    if (auto* store = ForWriting("SetFloat", key))
        store->SetFloat(key, value);
}

void Settings::SetString(const std::string& key, std::string value) {
    if (auto* store = ForWriting("SetString", key))
        store->SetString(key, std::move(value));
}

void Settings::DeleteKey(const std::string& key) {
    if (auto* store = ForWriting("DeleteKey", key))
        store->DeleteKey(key);
}

void Settings::DeleteAll() {
    if (auto* store = ForWriting("DeleteAll", ""))
        store->DeleteAll();
}

void Settings::Save() {
    if (auto* store = ForWriting("Save", ""))
        store->Save();
}

void Settings::SaveAndWait() {
    if (auto* store = ForWriting("SaveAndWait", "")) {
        // Save must come first: it asks for the commit that Flush then waits for.
        store->Save();
        store->Flush();
    }
}

std::optional<std::string> Settings::GetRecord(const std::string& key) {
    const SettingsStore* store = CurrentStore();
    return store ? store->GetRecord(key) : std::nullopt;
}

void Settings::SetRecord(const std::string& key, std::string text) {
    if (auto* store = ForWriting("SetRecord", key))
        store->SetRecord(key, std::move(text));
}

void Settings::DeleteRecord(const std::string& key) {
    if (auto* store = ForWriting("DeleteRecord", key))
        store->DeleteRecord(key);
}

std::vector<std::pair<std::string, std::string>> Settings::Records() {
    const SettingsStore* store = CurrentStore();
    return store ? store->Records() : std::vector<std::pair<std::string, std::string>>{};
}

}  // namespace engine
