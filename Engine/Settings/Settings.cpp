/*
 * Forwards static calls to one store pointer shared by the whole process. Reads test the pointer
 * themselves and fall back silently, while writes and commits go through ForWriting, which returns
 * the store or logs why the call is dropped. Bind therefore has to come before the first call that
 * matters, and nothing here locks the pointer.
 */
#include "Engine/Settings/Settings.h"

#include <utility>

#include "Engine/Core/Log.h"

namespace engine {
namespace {

// Not owned: nothing here deletes the store.
SettingsStore* boundStore = nullptr;
// One warning per stretch without a store: a frame can make dozens of writes.
bool warnedUnbound = false;

}  // namespace

// Resets the flag even when unbinding, so the next stretch without a store gets its own warning.
void Settings::Bind(SettingsStore* store) {
    boundStore = store;
    warnedUnbound = false;
}

// Returns null when nothing is bound, so callers must test the result. An empty key prints as no
// argument: "Settings::Save() ignored", against "Settings::SetInt("coins") ignored". Long keys are
// cut to 64 bytes to keep the log line short.
SettingsStore* Settings::ForWriting(const char* call, const std::string& key) {
    if (!boundStore && !warnedUnbound) {
        warnedUnbound = true;
        const std::string argument = key.empty() ? "" : "\"" + key.substr(0, 64) + "\"";
        Log::Warning(std::string("Settings::") + call + "(" + argument +
                     ") ignored: no settings store is bound; call Settings::Bind(&store) at "
                     "start-up");
    }
    return boundStore;
}

int Settings::GetInt(const std::string& key, int defaultValue) {
    return boundStore ? boundStore->GetInt(key, defaultValue) : defaultValue;
}

float Settings::GetFloat(const std::string& key, float defaultValue) {
    return boundStore ? boundStore->GetFloat(key, defaultValue) : defaultValue;
}

// Only one branch of the conditional runs, so the default is moved from just once.
std::string Settings::GetString(const std::string& key, std::string defaultValue) {
    return boundStore ? boundStore->GetString(key, std::move(defaultValue))
                      : std::move(defaultValue);
}

bool Settings::HasKey(const std::string& key) {
    return boundStore && boundStore->HasKey(key);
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

// Save comes first because Flush only waits for a commit and Save is what asks for one. One
// ForWriting call covers both, so an unbound store is reported under this name.
void Settings::SaveAndWait() {
    if (auto* store = ForWriting("SaveAndWait", "")) {
        store->Save();
        store->Flush();
    }
}

// Without a store this gives nullopt and logs nothing, like the other reads.
std::optional<std::string> Settings::GetRecord(const std::string& key) {
    return boundStore ? boundStore->GetRecord(key) : std::nullopt;
}

void Settings::SetRecord(const std::string& key, std::string text) {
    if (auto* store = ForWriting("SetRecord", key))
        store->SetRecord(key, std::move(text));
}

void Settings::DeleteRecord(const std::string& key) {
    if (auto* store = ForWriting("DeleteRecord", key))
        store->DeleteRecord(key);
}

// The empty vector is spelled out because both branches of the conditional need a common type.
std::vector<std::pair<std::string, std::string>> Settings::Records() {
    return boundStore ? boundStore->Records() : std::vector<std::pair<std::string, std::string>>{};
}

}  // namespace engine
