#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "Engine/Settings/SettingsBatch.h"
#include "Engine/Settings/SettingsDatabase.h"

namespace engine {

// Owns the database connection on a thread of its own so that commits and checkpoints never run
// on the game's frame. Batches handed over while a commit is running are merged and go to disk
// together; a batch that fails to commit is kept and retried with the next one.
class SettingsWriter {
  public:
    SettingsWriter(std::unique_ptr<SettingsDatabase> database, std::filesystem::path file);
    // Commits everything handed over, then stops the thread.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Returns at once: only a lock and a move (or a merge when the writer is behind).
    void Submit(SettingsBatch&& batch);
    // Blocks until every batch submitted so far has been committed or has failed (and is logged).
    void Flush();

  private:
    void Run();
    bool TakeWork(SettingsBatch& batch, std::uint64_t& upTo);
    void Save(SettingsBatch&& batch);

    std::unique_ptr<SettingsDatabase> database_;
    std::filesystem::path file_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    SettingsBatch queued_;
    bool hasWork_ = false;
    bool stopping_ = false;
    std::uint64_t submitted_ = 0;
    std::uint64_t done_ = 0;

    // Writer thread only: changes whose commit failed, committed ahead of the next batch.
    SettingsBatch unsaved_;
    bool failing_ = false;

    std::thread thread_;  // last, so it starts after everything it uses
};

}  // namespace engine
