/*
 * Collects changes in two maps where a later entry for a key replaces the earlier one and nullopt
 * stands for a deletion.
 */
#include "Engine/Settings/SettingsBatch.h"

#include <utility>

namespace engine {

void SettingsBatch::Set(const std::string& key, SettingValue value) {
    changes.insert_or_assign(key, std::move(value));
}

void SettingsBatch::Delete(const std::string& key) {
    changes.insert_or_assign(key, std::nullopt);
}

void SettingsBatch::Clear() {
    clearAll = true;
    changes.clear();
}

void SettingsBatch::SetRecord(const std::string& key, std::string text) {
    records.insert_or_assign(key, std::move(text));
}

void SettingsBatch::DeleteRecord(const std::string& key) {
    records.insert_or_assign(key, std::nullopt);
}

void SettingsBatch::Merge(SettingsBatch&& later) {
    for (auto& [key, change] : later.records)
        records.insert_or_assign(key, std::move(change));
    // The later wipe precedes the later changes, so settings collected here are obsolete: {a=1}
    // merged with a wipe plus {b=2} leaves clearAll set and only b=2.
    if (later.clearAll) {
        clearAll = true;
        changes = std::move(later.changes);
        return;
    }
    if (changes.empty()) {
        changes = std::move(later.changes);
        return;
    }
    for (auto& [key, change] : later.changes)
        changes.insert_or_assign(key, std::move(change));
}

}  // namespace engine
