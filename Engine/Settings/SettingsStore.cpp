/*
 * Answers reads from two in-memory maps, one for settings and one for records, and mirrors each
 * change into a pending batch. Opening checks the path, fills the maps from the database and then
 * gives the connection to the writer, so the maps are not read from disk again. Every mutator has
 * to update both its map and the batch: the map serves the next read, the batch is what reaches
 * the file.
 */
#include "Engine/Settings/SettingsStore.h"

#include <algorithm>

#include "Engine/Core/Log.h"
#include "Engine/Settings/SettingsDatabase.h"
#include "Engine/Settings/SettingsFile.h"
#include "Engine/Settings/SettingsWriter.h"

namespace engine {
namespace {

struct Loaded {
    std::unordered_map<std::string, SettingValue>& values;
    std::unordered_map<std::string, std::string>& records;
};

std::unique_ptr<SettingsDatabase> Load(const std::filesystem::path& file, const Loaded& into) {
    // Checked before the connection opens and reported as Corrupt, so a cut file takes the same
    // replacement path as one the database rejects.
    if (std::string truncated = SettingsFile::Truncation(file); !truncated.empty())
        throw SettingsDatabase::Corrupt(truncated);
    auto database = std::make_unique<SettingsDatabase>(file);
    // Assignment replaces the whole map, so a second attempt leaves nothing behind from a damaged
    // file whose settings loaded before its records failed.
    into.values = database->LoadAll();
    into.records = database->LoadRecords();
    return database;
}

// Replaces the file at most once. Exceptions other than Corrupt pass through and leave the file
// where it is.
std::unique_ptr<SettingsDatabase> OpenOrReplace(const std::filesystem::path& file,
                                                const Loaded& values) {
    // Copied out of the handler because the exception is gone by the time the text is logged.
    std::string reason;
    try {
        return Load(file, values);
    } catch (const SettingsDatabase::Corrupt& corrupt) {
        reason = corrupt.what();
    }
    // The connection is closed by now, so the file can be moved.
    const std::filesystem::path aside = SettingsFile::SetAside(file);
    Log::Error("settings file \"" + file.string() + "\" is unusable (" + reason +
               "); moved it to \"" + aside.string() + "\" and starting with empty settings");
    try {
        return Load(file, values);
    } catch (const SettingsDatabase::Corrupt& corrupt) {
        throw SettingsError("cannot create a fresh settings file \"" + file.string() +
                            "\": " + corrupt.what());
    }
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path databaseFile) : file_(std::move(databaseFile)) {
    SettingsFile::EnsureFolder(file_);
    SettingsFile::RefuseOddFiles(file_);
    // Loading finishes before the writer is constructed, so a throw here leaves no thread running.
    writer_ =
        std::make_unique<SettingsWriter>(OpenOrReplace(file_, Loaded{values_, records_}), file_);
}

SettingsStore::~SettingsStore() {
    // Flush waits only for batches already handed over, so the pending one must go first.
    EndFrame();
    writer_->Flush();
}

template <typename T>
T SettingsStore::Get(const std::string& key, T defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end())
        return defaultValue;
    // T comes from the default's type: a key holding 2.5f gives GetInt its default, not 2.
    const T* value = std::get_if<T>(&found->second);
    return value ? *value : defaultValue;
}

int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
    return Get(key, defaultValue);
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) const {
    return Get(key, defaultValue);
}

std::string SettingsStore::GetString(const std::string& key, std::string defaultValue) const {
    return Get(key, std::move(defaultValue));
}

void SettingsStore::Set(const std::string& key, SettingValue value) {
    // The map takes a copy first; moving into the batch before that would store an emptied text
    // here.
    values_.insert_or_assign(key, value);
    frame_.Set(key, std::move(value));
}

void SettingsStore::SetInt(const std::string& key, int value) {
    Set(key, value);
}
void SettingsStore::SetFloat(const std::string& key, float value) {
    Set(key, value);
}
void SettingsStore::SetString(const std::string& key, std::string value) {
    Set(key, std::move(value));
}

bool SettingsStore::HasKey(const std::string& key) const {
    return values_.contains(key);
}

void SettingsStore::DeleteKey(const std::string& key) {
    values_.erase(key);
    frame_.Delete(key);
}

void SettingsStore::DeleteAll() {
    values_.clear();
    frame_.Clear();
}

std::vector<std::pair<std::string, SettingValue>> SettingsStore::All() const {
    std::vector<std::pair<std::string, SettingValue>> entries(values_.begin(), values_.end());
    // Hash map order is unspecified, and unique keys leave no ties for the sort.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

std::optional<std::string> SettingsStore::GetRecord(const std::string& key) const {
    const auto found = records_.find(key);
    if (found == records_.end())
        return std::nullopt;
    return found->second;
}

void SettingsStore::SetRecord(const std::string& key, std::string text) {
    records_.insert_or_assign(key, text);
    frame_.SetRecord(key, std::move(text));
}

void SettingsStore::DeleteRecord(const std::string& key) {
    records_.erase(key);
    frame_.DeleteRecord(key);
}

std::vector<std::pair<std::string, std::string>> SettingsStore::Records() const {
    std::vector<std::pair<std::string, std::string>> rows(records_.begin(), records_.end());
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return rows;
}

void SettingsStore::EndFrame() {
    if (frame_.Empty())
        return;
    writer_->Submit(std::move(frame_));
    frame_ = SettingsBatch{};
}

void SettingsStore::Save() {
    // Submitted even when empty: a batch EndFrame queued 10 ms ago may still be waiting out the
    // 250 ms interval, and the urgent flag brings it forward.
    writer_->Submit(std::move(frame_), true);
    frame_ = SettingsBatch{};
}

void SettingsStore::Flush() {
    // Leaves out changes made since the last EndFrame or Save, which are still in frame_.
    writer_->Flush();
}

std::uint64_t SettingsStore::CommitCount() const {
    return writer_->CommitCount();
}

void SettingsStore::ReportTo(std::weak_ptr<NoticeBoard> board) {
    writer_->ReportTo(std::move(board));
}

}  // namespace engine
