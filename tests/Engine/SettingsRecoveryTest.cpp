/*
 * Checks what SettingsStore does when it is given a file or a path it cannot use. A file with
 * unusable content is renamed with a ".corrupt-" mark, an error is logged and an empty store takes
 * its place. A location that cannot hold a database makes the constructor throw SettingsError and
 * is left as it was. The helpers build the bad files byte by byte or with plain SQL, and the tests
 * compare the bytes afterwards to show that nothing of the old content was lost.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Settings/SettingsStore.h"
#include "Support/ScratchFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class SettingsRecoveryTest : public ScratchFolderTest<> {
  protected:
    SettingsRecoveryTest() : ScratchFolderTest("settings-recovery") {}
    void SetUp() override {
        ScratchFolderTest::SetUp();
        file_ = folder_ / "settings.db";
    }

    // SQLite's -wal and -shm files move along with the database under the same new name, so they
    // are left out to get one entry for each file set aside.
    std::vector<fs::path> SetAsideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            const bool companion = name.ends_with("-wal") || name.ends_with("-shm");
            if (name.starts_with("settings.db.corrupt-") && !companion)
                found.push_back(entry.path());
        }
        return found;
    }

    fs::path file_;
};

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for both reading and writing keeps the existing bytes, so a write at an offset changes
// only that part. That mode fails on a missing file, and the second open then creates it. Empty
// bytes therefore make an empty file only where none existed; they do not truncate one.
void WriteBytes(const fs::path& file, const std::string& bytes, std::streamoff at = 0) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    if (!out)
        out.open(file, std::ios::binary | std::ios::out);
    out.seekp(at);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bytes depend only on the position, so calling it again with the same size gives the same
// content to compare with. It starts with byte 13, not with the "S" of SQLite's header.
std::string Garbage(size_t size) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>((i * 7919 + 13) % 251));
    return bytes;
}

void RunSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // A failure here leaves only this helper; the calling test goes on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The 300 values of 100 characters make about 30,000 bytes, far more than one page, so there are
// pages behind the first to damage. The inner scope closes the store first, which puts the data in
// the file. The garbage then covers bytes 4096 to 16383.
void MakeDamagedStore(const fs::path& file) {
    {
        SettingsStore store(file);
        for (int i = 0; i < 300; ++i)
            store.SetString("Stack" + std::to_string(i), std::string(100, 'c'));
    }
    // Page 2 onwards hold the table's b-tree; scribbling over them breaks its structure while
    // the header still says "SQLite".
    WriteBytes(file, Garbage(3 * 4096), 4096);
}

// One way to spoil the file. The stale WAL is written by the test itself after make has run.
struct BadFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool withStaleWal;
};

TEST_F(SettingsRecoveryTest, UnusableFileIsSetAsideAndTheStoreStartsFresh) {
    const std::vector<BadFile> cases = {
        {"garbage bytes", [](const fs::path& f) { WriteBytes(f, Garbage(10000)); }, false},
        {"truncated to nothing", [](const fs::path& f) { WriteBytes(f, ""); }, false},
        {"truncated to one byte", [](const fs::path& f) { WriteBytes(f, "S"); }, false},
        {"truncated to nothing with a WAL beside it", [](const fs::path& f) { WriteBytes(f, ""); },
         true},
        {"garbage bytes with a WAL beside it",
         [](const fs::path& f) { WriteBytes(f, Garbage(10000)); }, true},
        {"damaged pages", MakeDamagedStore, false},
        {"foreign table layout",
         [](const fs::path& f) {
             RunSql(f,
                    "CREATE TABLE settings(name TEXT, amount REAL); "
                    "INSERT INTO settings VALUES('coins', 3.0)");
         },
         false},
        {"settings is a view",
         [](const fs::path& f) {
             RunSql(f, "CREATE VIEW settings AS SELECT 'k' AS key, 0 AS type, 1 AS value");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty folder, otherwise files set aside by the previous case would be
        // counted again.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        c.make(file_);
        const fs::path wal = file_.string() + "-wal";
        if (c.withStaleWal)
            WriteBytes(wal, Garbage(5000));
        // Must be read before the store opens, because afterwards this path holds the fresh
        // database.
        const std::string original = ReadBytes(file_);
        {
            Log::Capture capture;
            SettingsStore store(file_);
            EXPECT_TRUE(store.All().empty());
            const auto aside = SetAsideFiles();
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the set-aside copy is the old file";
            // The log has to name both the old path and the new one, so that a user can find the
            // file again.
            EXPECT_TRUE(capture.Contains(LogLevel::Error, file_.string()));
            EXPECT_TRUE(capture.Contains(LogLevel::Error, aside[0].string()));
            if (c.withStaleWal) {
                // The WAL must go with its database. Left in place, it would lie beside the fresh
                // file, which it does not belong to.
                EXPECT_TRUE(ReadBytes(aside[0].string() + "-wal") == Garbage(5000));
            }
            // Closing the store commits this value, and finding it below shows that the
            // replacement file really works.
            store.SetInt("fresh", 1);
        }
        Log::Capture capture;
        SettingsStore again(file_);
        EXPECT_EQ(again.GetInt("fresh"), 1);
        // The message is built only when the check fails, and then there is a first line to show.
        EXPECT_TRUE(capture.Lines().empty()) << capture.Lines().front().text;
        EXPECT_EQ(SetAsideFiles().size(), 1u) << "the fresh file is not set aside again";
    }
}

// Both rounds normally finish within a second, so a name made from the time alone would clash and
// one copy would replace the other. Round 1 writes its 4007 bytes over the start of the fresh
// database left by round 0, which makes the file unusable again.
TEST_F(SettingsRecoveryTest, SecondCorruptionInTheSameSecondKeepsBothCopies) {
    for (int round = 0; round < 2; ++round) {
        WriteBytes(file_, "round " + std::to_string(round) + Garbage(4000));
        SettingsStore store(file_);
    }
    const auto aside = SetAsideFiles();
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_TRUE(ReadBytes(aside[0]) != ReadBytes(aside[1]));
}

TEST_F(SettingsRecoveryTest, UnusableLocationThrowsSettingsErrorNamingThePath) {
    // Paths through a regular file fail for every user, root included.
    const fs::path blocker = folder_ / "not-a-folder";
    WriteBytes(blocker, "x");
    // A folder takes the place of the database file itself.
    fs::create_directories(folder_ / "settings.db");
    // Opening a pipe waits for a writer that never comes: refused, the start goes on.
    ASSERT_EQ(mkfifo((folder_ / "pipe.db").c_str(), 0600), 0);
    // An empty file alone would be set aside, as in the test above; it is the pipe beside it that
    // makes this location unusable.
    WriteBytes(folder_ / "piped-wal.db", "");
    ASSERT_EQ(mkfifo((folder_ / "piped-wal.db-wal").c_str(), 0600), 0);
    const std::vector<std::pair<const char*, fs::path>> cases = {
        {"folder below a file", blocker / "profile" / "settings.db"},
        {"folder is a file", blocker / "settings.db"},
        {"database path is a folder", folder_ / "settings.db"},
        {"database path is a pipe", folder_ / "pipe.db"},
        {"its WAL is a pipe", folder_ / "piped-wal.db"},
    };
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        // Only SettingsError is caught, so an exception of another type fails the test.
        try {
            SettingsStore store(path);
            ADD_FAILURE() << "opened " << path;
        } catch (const SettingsError& error) {
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos)
                << error.what();
        }
        // Checked after each case, since two of the paths lead through this file and it must not
        // be replaced or renamed.
        EXPECT_TRUE(fs::is_regular_file(blocker));
        EXPECT_EQ(ReadBytes(blocker), "x");
    }
    EXPECT_TRUE(fs::is_fifo(folder_ / "pipe.db")) << "what was refused is left as it was";
}

}  // namespace
}  // namespace engine
