#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Engine/Settings/SettingsBatch.h"
#include "Engine/Settings/SettingsDatabase.h"

namespace engine {

class NoticeBoard;

// Owns the database connection on a thread of its own so that commits and checkpoints never run
// on the game's frame. Batches handed over within one commit interval are merged and go to disk
// together, so a value rewritten every frame costs at most one commit per interval; a batch that
// fails to commit is kept and retried with the next one.
class SettingsWriter {
  public:
    // The shortest time between two commits while values keep changing: it bounds what a killed
    // process loses, and the flash wear of a value stored every frame.
    static constexpr std::chrono::milliseconds kCommitInterval{250};

    SettingsWriter(std::unique_ptr<SettingsDatabase> database, std::filesystem::path file);
    // Commits everything handed over, then stops the thread.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Returns at once: only a lock and a move (or a merge when the writer is behind). The batch
    // is committed when the interval since the last commit has passed, or at once when urgent.
    void Submit(SettingsBatch&& batch, bool urgent = false);
    // Blocks until every batch submitted so far has been committed or has failed (and is logged).
    void Flush();
    // Successful commits since the start, for the wear and durability checks.
    std::uint64_t CommitCount() const { return commits_.load(); }
    // Where a run of failed commits is told to the player: the board of the engine the store
    // plays in, taken here since the writer's thread has no current engine. A failure shown at
    // the time moves to the new board.
    void ReportTo(std::weak_ptr<NoticeBoard> board);

  private:
    using Clock = std::chrono::steady_clock;

    void Run();
    bool TakeWork(SettingsBatch& batch, std::uint64_t& upTo);
    bool Due() const;
    void Save(SettingsBatch&& batch);
    void ReportFailure();
    void ReportRecovery();
    std::string NoticeTopic() const;
    // Called with the lock held; an empty text withdraws the notice.
    void ShowNotice(std::string text);

    std::unique_ptr<SettingsDatabase> database_;
    std::filesystem::path file_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    SettingsBatch queued_;
    bool hasWork_ = false;
    bool urgent_ = false;
    bool stopping_ = false;
    std::uint64_t submitted_ = 0;
    std::uint64_t done_ = 0;
    Clock::time_point nextCommit_{};
    std::weak_ptr<NoticeBoard> board_;
    std::string notice_;  // shown on board_ while not empty

    // Writer thread only: changes whose commit failed, committed ahead of the next batch.
    SettingsBatch unsaved_;
    bool failing_ = false;
    std::atomic<std::uint64_t> commits_{0};

    std::thread thread_;  // last, so it starts after everything it uses
};

}  // namespace engine
