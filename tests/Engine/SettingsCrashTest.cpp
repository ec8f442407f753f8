#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Settings/SettingsStore.h"
#include "Support/ScratchFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStacks = 8;
// What a kill may lose at most: the writer's promise, whatever its interval is set to.
constexpr auto kPromisedLoss = std::chrono::milliseconds(250);
constexpr auto kSchedulingMargin = std::chrono::milliseconds(150);
constexpr int kMoveSlots = 4;

// One frame of a game in progress: a counter, every stack rewritten, a clock, and a move marker
// that hops between slots (a delete and a set), so a torn frame shows up as a mismatch.
void PlayFrame(SettingsStore& store, int frame) {
    store.SetInt("Frame", frame);
    for (int s = 0; s < kStacks; ++s)
        store.SetString("Stack" + std::to_string(s),
                        std::to_string(frame) + "/" + std::to_string(s));
    store.SetFloat("Clock", static_cast<float>(frame) * 0.5f);
    store.DeleteKey("Move" + std::to_string((frame + kMoveSlots - 1) % kMoveSlots));
    store.SetInt("Move" + std::to_string(frame % kMoveSlots), frame);
}

void ExpectWholeFrame(const SettingsStore& store, int frame) {
    SCOPED_TRACE("stored frame " + std::to_string(frame));
    for (int s = 0; s < kStacks; ++s)
        EXPECT_EQ(store.GetString("Stack" + std::to_string(s)),
                  std::to_string(frame) + "/" + std::to_string(s));
    EXPECT_EQ(store.GetFloat("Clock", -1), static_cast<float>(frame) * 0.5f);
    for (int m = 0; m < kMoveSlots; ++m) {
        const std::string key = "Move" + std::to_string(m);
        EXPECT_EQ(store.HasKey(key), m == frame % kMoveSlots) << key;
    }
    EXPECT_EQ(store.GetInt("Move" + std::to_string(frame % kMoveSlots)), frame);
    EXPECT_EQ(store.All().size(), 1u + kStacks + 1u + 1u);
}

[[noreturn]] void RunChild(const fs::path& file, int reportFd) {
    try {
        SettingsStore store(file);
        for (int frame = 1; frame < 1000000; ++frame) {
            PlayFrame(store, frame);
            store.EndFrame();
            if (write(reportFd, &frame, sizeof frame) != sizeof frame)
                _exit(3);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } catch (...) {
        _exit(2);
    }
    _exit(0);
}

bool ReadReport(int fd, int& frame, int timeoutMs) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) != 1)
        return false;
    return read(fd, &frame, sizeof frame) == sizeof frame;
}

struct Report {
    int frame;
    Clock::time_point at;
};

class SettingsCrashTest : public ScratchFolderTest<::testing::TestWithParam<int>> {
  protected:
    SettingsCrashTest() : ScratchFolderTest("settings-crash") {}

    // Runs a writer process, kills it once it reports `killAfter` frames, and returns every
    // report it managed to send, each stamped with when the parent saw it.
    std::vector<Report> PlayAndKill(const fs::path& file, int killAfter, Clock::time_point& kill) {
        int pipeFds[2];
        EXPECT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            RunChild(file, pipeFds[1]);
        }
        close(pipeFds[1]);
        std::vector<Report> reports;
        int frame = 0;
        while (static_cast<int>(reports.size()) < killAfter && ReadReport(pipeFds[0], frame, 10000))
            reports.push_back({frame, Clock::now()});
        kill = Clock::now();
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer process ended on its own, status " << status;
        // Frames reported just before the kill are still in the pipe.
        while (ReadReport(pipeFds[0], frame, 0))
            reports.push_back({frame, kill});
        close(pipeFds[0]);
        return reports;
    }
};

TEST_P(SettingsCrashTest, KilledProcessLosesAtMostAQuarterSecondAndNoHalfFrame) {
    const fs::path file = folder_ / "settings.db";
    Clock::time_point kill;
    const std::vector<Report> reports = PlayAndKill(file, GetParam(), kill);
    ASSERT_GE(static_cast<int>(reports.size()), GetParam()) << "the writer process stalled";
    const int lastReported = reports.back().frame;

    // The writer commits at most once per interval, so a kill may lose that much play; a frame
    // handed over longer ago than that (and a margin for a busy machine) must be on disk.
    int mustHave = 0;
    for (const Report& report : reports)
        if (kill - report.at >= kPromisedLoss + kSchedulingMargin)
            mustHave = report.frame;

    Log::Capture capture;
    SettingsStore reopened(file);
    const int stored = reopened.GetInt("Frame", -1);
    EXPECT_GE(stored, mustHave) << "frames finished well before the kill were lost";
    // The frame after the last report may have been committed before its report was written.
    EXPECT_LE(stored, lastReported + 1);
    ExpectWholeFrame(reopened, stored);
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "")) << "the killed file must open cleanly";
}

// Within the first commit interval and some intervals in; each frame takes a millisecond or a
// little more, so the last kill comes after about two seconds of play.
INSTANTIATE_TEST_SUITE_P(KillAfterFrames, SettingsCrashTest, ::testing::Values(40, 700, 1800));

}  // namespace
}  // namespace engine
