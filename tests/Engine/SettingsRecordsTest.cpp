/*
 * Covers records, string entries kept in a table of their own beside the settings in the same
 * database file. The store tests write through SettingsStore, wait with Flush, and then read the
 * file through a separate SQLite connection, so they see what was committed and not what the store
 * holds in memory. One test works on SettingsBatch alone to pin down how two batches merge. The
 * last two start from files made with plain SQL, one with a settings table only and one whose
 * records table has other columns.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Settings/SettingsBatch.h"
#include "Engine/Settings/SettingsStore.h"
#include "Support/ScratchFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::pair<std::string, std::string>>;

class SettingsRecordsTest : public ScratchFolderTest<> {
  protected:
    SettingsRecordsTest() : ScratchFolderTest("settings-records") {}
    void SetUp() override {
        ScratchFolderTest::SetUp();
        file_ = folder_ / "settings.db";
    }
    fs::path file_;
};

// The caller must close the handle. The timeout makes this connection wait up to two seconds for a
// lock held by the store's writer instead of failing at once.
sqlite3* OpenRaw(const fs::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 2000);
    return db;
}

void Exec(sqlite3* db, const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}

std::string Scalar(const fs::path& file, const std::string& sql) {
    sqlite3* db = OpenRaw(file);
    sqlite3_stmt* statement = nullptr;
    std::string value = "<none>";
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

TEST_F(SettingsRecordsTest, RecordsOutliveReopenAndWipingTheSettings) {
    {
        SettingsStore store(file_);
        store.SetInt("Coins", 900);
        store.SetRecord("order/A", "{\"state\":\"credited\"}");
        store.SetRecord("order/B", "first");
        store.EndFrame();
        // A later frame replaces the value, so "first" must not come back after the reopen.
        store.SetRecord("order/B", "second");
        // Deleting and then setting the same key must leave it set, even though both changes
        // travel in one frame.
        store.DeleteRecord("order/C");
        store.SetRecord("order/C", "kept");
        // Wipes the settings only: Coins goes, while the records set just before in the same frame
        // stay.
        store.DeleteAll();
        store.EndFrame();
    }
    SettingsStore reopened(file_);
    EXPECT_FALSE(reopened.HasKey("Coins"));
    // The comparison includes the order, so records must be listed by key.
    EXPECT_EQ(reopened.Records(), (Rows{{"order/A", "{\"state\":\"credited\"}"},
                                        {"order/B", "second"},
                                        {"order/C", "kept"}}));
    reopened.DeleteRecord("order/A");
    reopened.EndFrame();
    // Without this wait the count below could be read before the writer has committed the delete.
    reopened.Flush();
    EXPECT_FALSE(reopened.GetRecord("order/A"));
    EXPECT_EQ(Scalar(file_, "SELECT count(*) FROM records"), "2");
}

// The later batch's wipe drops Coins from the earlier one and leaves only Level among the changes,
// but r1 survives next to r2 because a wipe does not touch records.
TEST(SettingsBatchRecords, MergingKeepsEarlierRecordsAcrossAWipe) {
    SettingsBatch earlier;
    earlier.SetRecord("r1", "one");
    earlier.Set("Coins", 5);
    SettingsBatch later;
    later.Clear();
    later.SetRecord("r2", "two");
    later.Set("Level", 2);
    earlier.Merge(std::move(later));
    EXPECT_TRUE(earlier.clearAll);
    EXPECT_EQ(earlier.changes.size(), 1u);
    EXPECT_TRUE(earlier.changes.contains("Level"));
    ASSERT_EQ(earlier.records.size(), 2u);
    EXPECT_EQ(*earlier.records.at("r1"), "one");
    // A deletion is a change that must reach the disk, so a batch holding nothing else must not
    // count as empty.
    SettingsBatch onlyRecord;
    onlyRecord.DeleteRecord("r3");
    EXPECT_FALSE(onlyRecord.Empty());
}

// A setting and a record changed in one frame go to the disk in one transaction: while another
// process holds the write lock neither is written, and once it lets go both arrive together.
TEST_F(SettingsRecordsTest, ASettingAndARecordOfOneFrameLandTogetherOrNotAtAll) {
    SettingsStore store(file_);
    store.SetInt("Coins", 100);
    store.Save();
    // Puts 100 on the disk before the lock is taken, so the old value can be told from the new one
    // later.
    store.Flush();
    sqlite3* other = OpenRaw(file_);
    // Takes the write lock at once, where a plain BEGIN would wait for the first write.
    Exec(other, "BEGIN IMMEDIATE");
    store.SetInt("Coins", 1100);
    store.SetRecord("order/X", "credited");
    store.Save();
    // Returns although the commit could not be made; the changes stay with the store.
    store.Flush();
    Exec(other, "COMMIT");
    sqlite3_close(other);
    // The lock is free by now, but the failed attempt must have left neither half behind: still
    // 100 coins and no record.
    EXPECT_EQ(Scalar(file_, "SELECT value FROM settings WHERE key = 'Coins'"), "100");
    EXPECT_EQ(Scalar(file_, "SELECT count(*) FROM records"), "0");
    // Nothing has changed since the failed attempt, so this commits the changes kept from it.
    store.Save();
    store.Flush();
    EXPECT_EQ(Scalar(file_, "SELECT value FROM settings WHERE key = 'Coins'"), "1100");
    EXPECT_EQ(Scalar(file_, "SELECT value FROM records WHERE key = 'order/X'"), "credited");
}

// The settings table has the layout the store expects, so the lack of a records table is no reason
// to set the file aside; the table is there by the time the record is written.
TEST_F(SettingsRecordsTest, AFileFromBeforeTheRecordsTableKeepsItsSettings) {
    sqlite3* db = OpenRaw(file_);
    Exec(db,
         "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
         "WITHOUT ROWID; INSERT INTO settings VALUES('Coins', 0, 345)");
    sqlite3_close(db);
    SettingsStore store(file_);
    EXPECT_EQ(store.GetInt("Coins"), 345);
    EXPECT_TRUE(store.Records().empty());
    store.SetRecord("r", "v");
    store.Save();
    store.Flush();
    EXPECT_EQ(Scalar(file_, "SELECT value FROM records WHERE key = 'r'"), "v");
}

// A table of the right name with the wrong columns cannot be used, so the file is moved away and
// the record lands in a new one.
TEST_F(SettingsRecordsTest, AForeignRecordsTableSetsTheFileAside) {
    sqlite3* db = OpenRaw(file_);
    Exec(db, "CREATE TABLE records(id INTEGER PRIMARY KEY, payload BLOB)");
    sqlite3_close(db);
    SettingsStore store(file_);
    store.SetRecord("r", "v");
    store.Save();
    store.Flush();
    EXPECT_EQ(Scalar(file_, "SELECT value FROM records WHERE key = 'r'"), "v");
    int asideCount = 0;
    // Companion files are not filtered out here, so the count of one also means that no -wal or
    // -shm file was set aside.
    for (const auto& entry : fs::directory_iterator(folder_))
        asideCount += entry.path().filename().string().find(".corrupt-") != std::string::npos;
    EXPECT_EQ(asideCount, 1);
}

}  // namespace
}  // namespace engine
