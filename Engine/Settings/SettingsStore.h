#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Engine/Settings/SettingValue.h"
#include "Engine/Settings/SettingsBatch.h"
#include "Engine/Settings/SettingsError.h"

namespace engine {

class NoticeBoard;
class SettingsWriter;

// String keys mapped to int, float or text, kept in memory and saved to an SQLite file by a
// writer thread. Reads and writes only touch memory; EndFrame hands the frame's changes to the
// writer as one batch, which is committed as one transaction, so a crash never leaves half a
// frame on disk. Call it from one thread (the game's main thread).
class SettingsStore {
  public:
    // Opens or creates the file (and its folders) and loads every entry. A file that is not a
    // usable settings database is renamed aside and replaced by an empty one. Throws
    // SettingsError when the location cannot be created or written.
    explicit SettingsStore(std::filesystem::path databaseFile);
    // Hands over pending changes and waits until they are on disk.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A key that holds another type than asked gives the default; values are never converted.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    std::string GetString(const std::string& key, std::string defaultValue = "") const;

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, std::string value);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Every stored entry, sorted by key.
    std::vector<std::pair<std::string, SettingValue>> All() const;

    // Records: text rows beside the settings, committed in the same transaction as the settings
    // changed in the same frame (so a value and a record written together land together or not
    // at all), and kept by DeleteAll.
    std::optional<std::string> GetRecord(const std::string& key) const;
    void SetRecord(const std::string& key, std::string text);
    void DeleteRecord(const std::string& key);
    // Every record, sorted by key.
    std::vector<std::pair<std::string, std::string>> Records() const;

    // Hands this frame's changes to the writer without waiting for the disk. The writer commits
    // at most once per SettingsWriter::kCommitInterval, so a value that changes every frame
    // costs four commits a second, and a killed process loses at most that interval.
    void EndFrame();
    // Hands over everything changed so far and has the writer commit it at once, without
    // waiting for the interval or for the disk: for the moments that must not be lost (a
    // credited purchase, the application leaving the foreground).
    void Save();
    // Blocks until everything handed over has been committed, or has failed to be (logged,
    // shown as a notice, kept in memory and retried with the next batch).
    void Flush();
    // Successful commits since the store opened.
    std::uint64_t CommitCount() const;

    const std::filesystem::path& File() const { return file_; }
    // The notice board that hears of commits failing and working again (Settings::Bind hands
    // over the bound engine's); without one they are only logged.
    void ReportTo(std::weak_ptr<NoticeBoard> board);

  private:
    template <typename T>
    T Get(const std::string& key, T defaultValue) const;
    void Set(const std::string& key, SettingValue value);

    std::filesystem::path file_;
    std::unordered_map<std::string, SettingValue> values_;
    std::unordered_map<std::string, std::string> records_;
    SettingsBatch frame_;
    std::unique_ptr<SettingsWriter> writer_;
};

}  // namespace engine
