/*
 * Plants profile folders in a scratch TMPDIR and checks which of them a sweep removes. A stamp is
 * three fields, pid, start time and pid namespace, and a folder goes when its stamp shows that the
 * run is over; a missing, garbled or foreign stamp keeps it. The fixture redirects TMPDIR before
 * each test and restores it afterwards, since the code under test looks there.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "Engine/WebView/ProfileFolders.h"
#include "Support/TempDir.h"

namespace {

namespace fs = std::filesystem;
namespace pf = engine::profile_folders;

// The temporary folder of the code under test is a scratch folder of the test's own.
class ProfileFoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The old value is copied before setenv, which may invalidate the pointer from getenv. A
        // variable that was unset leaves oldTmp_ empty, so TearDown unsets it again.
        if (const char* old = getenv("TMPDIR"))
            oldTmp_ = old;
        setenv("TMPDIR", scratch_.path().c_str(), 1);
    }
    void TearDown() override {
        if (oldTmp_)
            setenv("TMPDIR", oldTmp_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    fs::path Folder(const std::string& name, const std::optional<std::string>& stamp) {
        const fs::path folder = scratch_.path() / name;
        fs::create_directory(folder);
        // A file inside means the sweep has to delete contents too, not just an empty folder.
        std::ofstream(folder / "Cookies") << "x";
        if (stamp)
            std::ofstream(folder / pf::kStampFile) << *stamp << "\n";
        return folder;
    }
    // The stamp of a run that has ended: a child that is gone and reaped.
    static std::string EndedRunStamp() {
        const pid_t child = fork();
        if (child == 0) {
            pause();
            _exit(0);
        }
        std::string stamp;
        // The stamp has to be read while the child still lives. An empty one is retried, and if
        // all 1000 tries fail the caller's assertion stops the test.
        for (int i = 0; i < 1000 && stamp.empty(); ++i)
            stamp = pf::StampOf(child);
        kill(child, SIGKILL);
        // Without reaping, the killed child would linger as a zombie and its pid would still be
        // taken.
        waitpid(child, nullptr, 0);
        return stamp;
    }

    TempDir scratch_{"profile-folders"};
    std::optional<std::string> oldTmp_;
};

TEST_F(ProfileFoldersTest, OnlyFoldersOfEndedRunsAreSwept) {
    const std::string own = pf::OwnStamp();
    ASSERT_FALSE(own.empty());
    std::istringstream fields(own);
    std::string pid, start, space;
    // Splitting the real stamp lets the cases below pair our true pid and namespace with an
    // invented start time.
    fields >> pid >> start >> space;
    const std::string ended = EndedRunStamp();
    ASSERT_FALSE(ended.empty());
    ASSERT_FALSE(pf::StampAlive(ended));
    ASSERT_TRUE(pf::StampAlive(own));

    struct Case {
        const char* name;
        std::optional<std::string> stamp;
        bool kept;
    };
    const Case cases[] = {
        {"coinstack-browser-ended", ended, false},
        // Our pid, but a start time of another run that had it before.
        {"coinstack-browser-reused", pid + " 1 " + space, false},
        {"coinstack-browser-live", own, true},
        {"coinstack-browser-unstamped", std::nullopt, true},
        {"coinstack-browser-garbled", std::string("not a stamp"), true},
        // A run in another pid namespace may well be alive where we cannot see it.
        {"coinstack-browser-elsewhere", pid + " 1 pid:[1]", true},
        {"other-folder", ended, true},
    };
    for (const Case& c : cases)
        Folder(c.name, c.stamp);
    // A plain file with the right prefix must stay, even though it holds an ended stamp.
    std::ofstream(scratch_.path() / "coinstack-browser-file") << ended;

    // The two are the ended and the reused folder, the rows with kept set to false.
    EXPECT_EQ(pf::SweepAbandoned(), 2);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(scratch_.path() / c.name), c.kept) << c.name;
    EXPECT_TRUE(fs::exists(scratch_.path() / "coinstack-browser-file"));
}

TEST_F(ProfileFoldersTest, ANewFolderIsStampedWithItsRunAndSurvivesTheSweep) {
    std::string problem;
    const std::string folder = pf::Make(problem);
    ASSERT_FALSE(folder.empty()) << problem;
    EXPECT_EQ(fs::path(folder).parent_path(), scratch_.path());
    EXPECT_TRUE(fs::path(folder).filename().string().starts_with(pf::kPrefix));
    std::ifstream in(fs::path(folder) / pf::kStampFile);
    std::string stamp;
    std::getline(in, stamp);
    EXPECT_EQ(stamp, pf::OwnStamp());
    // The stamp names this process, which is still running, so nothing is swept.
    EXPECT_EQ(pf::SweepAbandoned(), 0);
    EXPECT_TRUE(fs::exists(folder));
}

}  // namespace
