/*
 * Checks that settings reach the SQLite file when they must, and that a failing save is announced
 * once. The game writes through its own settings while a second connection to the same file reads
 * what was committed, or holds the write lock so that the game's commits fail. Two tests drive a
 * GameHost frame by frame inside the test process; the last one starts the headless program and
 * feeds its script through a pipe, so the lock can be taken between two commands. In each, the
 * second connection is opened only after the game has been started on the folder.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "App/GameHost.h"
#include "App/NoticeBanner.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Settings/SettingsStore.h"
#include "Engine/Settings/SettingsWriter.h"
#include "Engine/UI/Graphic.h"
#include "Support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// The settings file as another process sees it.
class Peer {
  public:
    explicit Peer(const std::filesystem::path& file) {
        sqlite3_open(file.c_str(), &db_);
        // A call that meets a lock of the game retries for up to 2000 ms instead of failing at
        // once.
        sqlite3_busy_timeout(db_, 2000);
    }
    ~Peer() { sqlite3_close(db_); }
    bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == 0; }
    // Gives an empty string when the key has no row, and also when the table does not exist yet:
    // prepare then leaves the statement null and the step yields no row. That lets a test poll
    // while the game is still starting.
    std::string Value(const std::string& key) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, "SELECT value FROM settings WHERE key = ?1", -1, &statement,
                           nullptr);
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        std::string value;
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // The text was copied first because finalizing frees it. Finalizing also ends the read, so
        // the next call sees later commits and no read lock stays behind.
        sqlite3_finalize(statement);
        return value;
    }

  private:
    sqlite3* db_ = nullptr;
};

// Each GameHost is a local of a test body, so it is gone before reported_, which onNotice appends
// to, and before the folder it saves in.
class GameHostSavingTest : public ::testing::Test {
  protected:
    GameHostSavingTest() {
        engine::Log::SetEcho(false);
        options_.dataDir = data_.path();
        options_.buildScene = [](engine::Engine&) {};
        options_.onNotice = [this](const std::string& text) { reported_.push_back(text); };
    }
    ~GameHostSavingTest() override { engine::Log::SetEcho(true); }
    std::filesystem::path File() const { return data_.path() / "settings.db"; }

    TempDir data_;
    GameOptions options_;
    std::vector<std::string> reported_;
};

TEST_F(GameHostSavingTest, LosingFocusSavesAtOnceWhatWouldWaitForTheNextCommit) {
    GameHost host(options_);
    Peer peer(File());
    engine::Settings::SetInt("Coins", 1);
    host.Frames(1);
    host.settings().Flush();
    engine::Settings::SetInt("Coins", 2);
    host.Frames(1);  // committed with the next interval, not now
    EXPECT_EQ(peer.Value("Coins"), "1");
    const auto blurred = Clock::now();
    engine::Platform::Current().SetFocus(false);
    // The wait stops at four fifths of an interval, 200 ms for one of 250 ms, to leave the
    // ordinary commit little chance of passing the test. No frame runs after the focus is lost, so
    // the save must not depend on one.
    while (peer.Value("Coins") != "2" &&
           Clock::now() - blurred < engine::SettingsWriter::kCommitInterval * 4 / 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(peer.Value("Coins"), "2") << "a backgrounded game may be ended without a word";
}

TEST_F(GameHostSavingTest, AStoreThatRefusesWritesIsShownInABannerAndReportedOnce) {
    GameHost host(options_);
    Peer peer(File());
    // Looks the banner up afresh on each call, and counts a missing or an inactive one as not
    // shown.
    auto banner = [&]() -> engine::Text* {
        engine::GameObject* root = host.engine().Find(NoticeBanner::kObjectName);
        return root && root->activeSelf() ? root->Find("Panel/Text")->GetComponent<engine::Text>()
                                          : nullptr;
    };
    host.Frames(1);
    EXPECT_EQ(banner(), nullptr) << "no banner while saving works";
    // BEGIN IMMEDIATE takes the write lock without writing anything, and keeps it until the COMMIT
    // below.
    ASSERT_TRUE(peer.Exec("BEGIN IMMEDIATE"));  // every commit of the game now fails
    // Two failed saves are needed to tell a notice given once from one given per failure. The
    // frame after each flush lets the game show the result.
    for (int attempt = 0; attempt < 2; ++attempt) {
        engine::Settings::SetInt("Coins", attempt);
        host.Frames(1);
        host.settings().Flush();
        host.Frames(1);
    }
    ASSERT_NE(banner(), nullptr);
    EXPECT_NE(banner()->text.find("Progress cannot be saved"), std::string::npos) << banner()->text;
    ASSERT_EQ(reported_.size(), 1u) << "said once, not at every failed commit";
    EXPECT_EQ(reported_[0], banner()->text);
    ASSERT_TRUE(peer.Exec("COMMIT"));
    host.settings().Flush();
    host.Frames(1);
    EXPECT_EQ(banner(), nullptr) << "the banner goes once saving works again";
    // 1 is the value of the second attempt and was not set again after the lock went, so a refused
    // write is kept and saved later.
    EXPECT_EQ(peer.Value("Coins"), "1");
    EXPECT_EQ(reported_.size(), 1u);
}

// The headless program reading its script from a pipe, so the test can act between lines.
class PipedGame {
  public:
    PipedGame(const std::filesystem::path& dataDir, const std::filesystem::path& outFile,
              const std::filesystem::path& errFile) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        child_ = fork();
        if (child_ == 0) {
            dup2(fds[0], 0);
            // If the child kept its copy of the write end, its script would never reach end of
            // file, even after End closes the parent's copy.
            close(fds[1]);
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            execl(COINSTACK_BINARY, COINSTACK_BINARY, "--headless", "--data-dir", dataDir.c_str(),
                  "--script", "-", static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit leaves without running the exit handlers the
            // child inherited from the test process.
            _exit(127);
        }
        close(fds[0]);
        script_ = fds[1];
    }
    void Send(const std::string& lines) {
        EXPECT_EQ(write(script_, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    }
    // Closing the pipe ends the script, so call this once, after the last Send. Gives the exit
    // code, or -1 when a signal ended the game.
    int End() {
        close(script_);
        int status = 0;
        waitpid(child_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t child_ = -1;
    int script_ = -1;
};

TEST_F(GameHostSavingTest, AHeadlessRunPrintsTheNoticeOnceOnStandardError) {
    const auto errFile = data_.path() / "stderr.txt";
    PipedGame game(data_.path() / "game", data_.path() / "stdout.txt", errFile);
    game.Send("set Coins int 1\nframes 1\n");
    const auto file = data_.path() / "game" / "settings.db";
    const auto start = Clock::now();
    // The file has to exist before the peer opens it, as SQLite cannot open a file in a folder
    // that is not there yet. Both loops count from the same start, so they share ten seconds.
    while (!std::filesystem::exists(file) && Clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Peer peer(file);
    while (peer.Value("Coins") != "1" && Clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(peer.Value("Coins"), "1") << "the game has started and saved";
    ASSERT_TRUE(peer.Exec("BEGIN IMMEDIATE"));
    game.Send("set Coins int 2\nframes 20\nset Coins int 3\nframes 20\n");
    // The game runs to its end with the lock still held, so neither 2 nor 3 can be saved, and it
    // must still exit with 0.
    EXPECT_EQ(game.End(), 0);
    ASSERT_TRUE(peer.Exec("COMMIT"));
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    const std::string err = text.str();
    const std::string notice = "notice: Progress cannot be saved";
    const size_t first = err.find(notice);
    ASSERT_NE(first, std::string::npos) << err;
    // Searching from one past the first match finds a second notice if there is one.
    EXPECT_EQ(err.find(notice, first + 1), std::string::npos) << "printed once: " << err;
}

}  // namespace
