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

void SettingsBatch::Merge(SettingsBatch&& later) {
    if (later.clearAll) {
        *this = std::move(later);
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
