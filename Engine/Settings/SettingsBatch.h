#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "Engine/Settings/SettingValue.h"

namespace engine {

// The net effect of a run of changes: per key the last upsert (a value) or delete (nullopt), and
// whether the table was wiped before them. Merging keeps that meaning, so any number of frames
// can be committed as one transaction with the same end state. Records (text rows of their own
// table) ride in the same batch, so they reach the disk together with the settings of their
// frame; wiping the settings leaves them alone.
struct SettingsBatch {
    bool clearAll = false;
    std::unordered_map<std::string, std::optional<SettingValue>> changes;
    std::unordered_map<std::string, std::optional<std::string>> records;

    void Set(const std::string& key, SettingValue value);
    void Delete(const std::string& key);
    void Clear();
    void SetRecord(const std::string& key, std::string text);
    void DeleteRecord(const std::string& key);
    // Folds a later batch into this one; the later change of a key wins.
    void Merge(SettingsBatch&& later);
    bool Empty() const { return !clearAll && changes.empty() && records.empty(); }
};

}  // namespace engine
