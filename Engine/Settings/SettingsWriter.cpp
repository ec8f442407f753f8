#include "Engine/Settings/SettingsWriter.h"

#include <utility>

#include "Engine/Core/Log.h"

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
}

void SettingsWriter::Submit(SettingsBatch&& batch) {
    {
        std::lock_guard lock(mutex_);
        queued_.Merge(std::move(batch));
        ++submitted_;
        hasWork_ = true;
    }
    wake_.notify_one();
}

void SettingsWriter::Flush() {
    std::unique_lock lock(mutex_);
    // An empty hand-over still wakes the writer, which then retries changes that failed before.
    const std::uint64_t target = ++submitted_;
    hasWork_ = true;
    wake_.notify_one();
    finished_.wait(lock, [&] { return done_ >= target; });
}

void SettingsWriter::Run() {
    SettingsBatch batch;
    std::uint64_t upTo = 0;
    while (TakeWork(batch, upTo)) {
        Save(std::move(batch));
        {
            std::lock_guard lock(mutex_);
            done_ = upTo;
        }
        finished_.notify_all();
    }
}

bool SettingsWriter::TakeWork(SettingsBatch& batch, std::uint64_t& upTo) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return hasWork_ || stopping_; });
    if (!hasWork_)
        return false;
    batch = std::move(queued_);
    queued_ = SettingsBatch{};
    hasWork_ = false;
    upTo = submitted_;
    return true;
}

void SettingsWriter::Save(SettingsBatch&& batch) {
    unsaved_.Merge(std::move(batch));
    if (unsaved_.Empty())
        return;
    if (!database_->Commit(unsaved_)) {
        // Logged once per run of failures: a broken disk must not flood the log every frame.
        if (!failing_)
            Log::Error("settings: cannot write \"" + file_.string() + "\" (" +
                       database_->LastError() + "); the changes stay in memory and are retried");
        failing_ = true;
        return;
    }
    if (failing_)
        Log::Info("settings: writing \"" + file_.string() + "\" works again");
    failing_ = false;
    unsaved_ = SettingsBatch{};
    database_->CheckpointIfDue();
}

}  // namespace engine
