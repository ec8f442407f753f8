#include "Engine/Settings/SettingsWriter.h"

#include <utility>

#include "Engine/Core/Log.h"
#include "Engine/Core/NoticeBoard.h"

namespace engine {
SettingsWriter::SettingsWriter(std::unique_ptr<SettingsDatabase> database,
                               std::filesystem::path file)
    : database_(std::move(database)), file_(std::move(file)), thread_([this] { Run(); }) {}

SettingsWriter::~SettingsWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    if (!unsaved_.Empty())
        Log::Error("settings: " + std::to_string(unsaved_.changes.size()) +
                   " changes could not be written to \"" + file_.string() + "\" and are lost");
    // The notice speaks of this store; a store opened next on the file says so again if need be.
    std::lock_guard lock(mutex_);
    ShowNotice({});
}

void SettingsWriter::Submit(SettingsBatch&& batch, bool urgent) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        queued_.Merge(std::move(batch));
        ++submitted_;
        // With work already queued the writer sleeps until the interval ends and finds this batch
        // merged in then: waking it every frame only sends it back to sleep, at two context
        // switches a frame. Only news it would act on wakes it: the first work, or urgency.
        wake = !hasWork_ || (urgent && !urgent_);
        hasWork_ = true;
        urgent_ = urgent_ || urgent;
    }
    if (wake)
        wake_.notify_one();
}

void SettingsWriter::ReportTo(std::weak_ptr<NoticeBoard> board) {
    std::lock_guard lock(mutex_);
    std::string shown = notice_;
    ShowNotice({});
    board_ = std::move(board);
    ShowNotice(std::move(shown));
}

// Under the lock, so a board handed over by ReportTo cannot miss a change the writer makes at
// the same moment.
void SettingsWriter::ShowNotice(std::string text) {
    notice_ = std::move(text);
    const std::shared_ptr<NoticeBoard> board = board_.lock();
    if (!board)
        return;
    if (notice_.empty())
        board->Withdraw(NoticeTopic());
    else
        board->Post(NoticeTopic(), notice_);
}

void SettingsWriter::Flush() {
    std::unique_lock lock(mutex_);
    // An empty hand-over still wakes the writer, which then retries changes that failed before.
    const std::uint64_t target = ++submitted_;
    hasWork_ = true;
    urgent_ = true;
    wake_.notify_one();
    finished_.wait(lock, [&] { return done_ >= target; });
}

void SettingsWriter::Run() {
    SettingsBatch batch;
    std::uint64_t upTo = 0;
    while (TakeWork(batch, upTo)) {
        const Clock::time_point started = Clock::now();
        Save(std::move(batch));
        {
            std::lock_guard lock(mutex_);
            done_ = upTo;
            nextCommit_ = started + kCommitInterval;
        }
        finished_.notify_all();
    }
}

// Called with the lock held.
bool SettingsWriter::Due() const {
    return urgent_ || stopping_ || Clock::now() >= nextCommit_;
}

bool SettingsWriter::TakeWork(SettingsBatch& batch, std::uint64_t& upTo) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (hasWork_ && Due())
            break;
        if (stopping_)
            return false;
        if (hasWork_)
            wake_.wait_until(lock, nextCommit_);
        else
            wake_.wait(lock);
    }
    batch = std::move(queued_);
    queued_ = SettingsBatch{};
    hasWork_ = false;
    urgent_ = false;
    upTo = submitted_;
    return true;
}

void SettingsWriter::Save(SettingsBatch&& batch) {
    unsaved_.Merge(std::move(batch));
    if (unsaved_.Empty())
        return;
    if (!database_->Commit(unsaved_)) {
        ReportFailure();
        return;
    }
    ++commits_;
    ReportRecovery();
    unsaved_ = SettingsBatch{};
    database_->CheckpointIfDue();
}

// Said once per run of failures, in the log and to the player: a broken disk must not flood the
// log every frame, and progress that is not being saved must not go unnoticed.
std::string SettingsWriter::NoticeTopic() const {
    return "settings " + file_.string();
}

void SettingsWriter::ReportFailure() {
    if (failing_)
        return;
    failing_ = true;
    Log::Error("settings: cannot write \"" + file_.string() + "\" (" + database_->LastError() +
               "); the changes stay in memory and are retried");
    // The log names the file; the player gets the gist in a line that fits the screen.
    std::lock_guard lock(mutex_);
    ShowNotice("Progress cannot be saved: " + database_->LastError());
}

void SettingsWriter::ReportRecovery() {
    if (!failing_)
        return;
    failing_ = false;
    Log::Info("settings: writing \"" + file_.string() + "\" works again");
    std::lock_guard lock(mutex_);
    ShowNotice({});
}

}  // namespace engine
