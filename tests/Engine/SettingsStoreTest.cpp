/*
 * Checks that settings live in memory at once and reach an SQLite file through a writer that works
 * behind the caller. A setter changes the open frame, EndFrame hands that frame over, Flush waits
 * for the writer's attempt, and Save asks for a commit without the usual interval. Results are
 * read from the store, through a second connection to the same file, or by closing the store and
 * opening it again. The timing tests first force a commit with Flush, because only then does the
 * next frame have an interval to wait for.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/NoticeBoard.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Settings/SettingsDatabase.h"
#include "Engine/Settings/SettingsStore.h"
#include "Engine/Settings/SettingsWriter.h"
#include "Support/ScratchFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, SettingValue>>;
using namespace std::string_literals;

class SettingsStoreTest : public ScratchFolderTest<> {
  protected:
    SettingsStoreTest() : ScratchFolderTest("settings-store") {}
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // The "profile" folder does not exist yet, so a store opened on this path has to create
        // it. A raw connection cannot, and therefore comes after a store or an explicit
        // create_directories.
        file_ = folder_ / "profile" / "settings.db";
    }

    fs::path file_;
};

// A second connection to the same file, as another process would have it.
class RawConnection {
  public:
    explicit RawConnection(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        // With a timeout SQLite waits up to two seconds for a lock held by the store's writer,
        // where it would otherwise report busy at once.
        sqlite3_busy_timeout(db_, 2000);
    }
    // Closing also rolls back a transaction that is still open, which frees the write lock. It
    // succeeds because Rows finalizes its statements.
    ~RawConnection() { sqlite3_close(db_); }
    void Exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        // SQLite allocates the message, so it has to be released with its own function; a null
        // pointer, as after success, is fine.
        sqlite3_free(error);
    }
    // Returns every value as text, so an integer 42 comes back as "42" and an SQL NULL as "NULL".
    // Text is copied up to its first nul byte.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const auto* text = sqlite3_column_text(statement, c);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(row);
        }
        // An unfinished statement could hold its read snapshot open and would make the later
        // sqlite3_close fail as busy.
        sqlite3_finalize(statement);
        return rows;
    }

  private:
    sqlite3* db_ = nullptr;
};

// The texts of the board's notices for the player whose topic names the file.
std::vector<std::string> NoticesAbout(const NoticeBoard& board, const fs::path& file) {
    std::vector<std::string> texts;
    for (const auto& notice : board.Current())
        if (notice.topic.find(file.string()) != std::string::npos)
            texts.push_back(notice.text);
    return texts;
}

// An absent key and a stored empty text both give "". The key is pasted between quotes, so callers
// pass plain names.
std::string StoredValue(RawConnection& raw, const std::string& key) {
    const auto rows = raw.Rows("SELECT value FROM settings WHERE key = '" + key + "'");
    return rows.empty() ? "" : rows[0][0];
}

// NaN is unequal to itself, so the stored NaN entry would fail a plain comparison. Two NaNs count
// as equal here; a NaN against a number does not.
bool SameValue(const SettingValue& a, const SettingValue& b) {
    const float* x = std::get_if<float>(&a);
    const float* y = std::get_if<float>(&b);
    if (x && y && std::isnan(*x))
        return std::isnan(*y);
    // Variants are equal only if they hold the same type, so int 1 and float 1.0 differ.
    return a == b;
}

// Only the expected list is sorted, so the comparison also proves that the actual one came in key
// order. The copy taken by value is what gets sorted. The size is asserted first because the loop
// indexes both lists.
void ExpectEntries(const Entries& actual, Entries expected, const std::string& when) {
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_EQ(actual.size(), expected.size()) << when;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].first, expected[i].first) << when;
        EXPECT_TRUE(SameValue(actual[i].second, expected[i].second))
            << when << ": key " << expected[i].first;
    }
}

// Each getter gives the stored value only for its own type and the caller's default otherwise.
void ExpectTypedReads(const SettingsStore& store, const std::string& key,
                      const SettingValue& value) {
    // These defaults match no value in AwkwardEntries, so a returned default cannot pass for a
    // stored value.
    const int intDefault = -77;
    const float floatDefault = -7.25f;
    const std::string textDefault = "fallback";
    // Each result is wrapped in a variant so that its type is compared too. For "int.max" the int
    // getter must give INT_MAX, the float getter -7.25 and the text getter "fallback".
    const SettingValue asInt = store.GetInt(key, intDefault);
    const SettingValue asFloat = store.GetFloat(key, floatDefault);
    const SettingValue asText = store.GetString(key, textDefault);
    EXPECT_TRUE(SameValue(asInt, std::holds_alternative<int>(value) ? value : intDefault)) << key;
    EXPECT_TRUE(SameValue(asFloat, std::holds_alternative<float>(value) ? value : floatDefault))
        << key;
    EXPECT_TRUE(SameValue(asText, std::holds_alternative<std::string>(value) ? value : textDefault))
        << key;
    EXPECT_TRUE(store.HasKey(key)) << key;
}

const Entries& AwkwardEntries() {
    // The s suffix keeps the full length of a literal, so "before\0after" is stored with its nul
    // byte and all 12 bytes; a plain C string would end after "before".
    static const Entries entries = {
        {"int.zero", 0},
        {"int.min", INT_MIN},
        {"int.max", INT_MAX},
        {"float.tenth", 0.1f},
        {"float.lowest", -FLT_MAX},
        {"float.denormal", std::numeric_limits<float>::denorm_min()},
        {"float.infinity", std::numeric_limits<float>::infinity()},
        {"float.nan", std::numeric_limits<float>::quiet_NaN()},
        {"text.empty", ""s},
        {"text.unicode", "Münze \xe2\x82\xac \xf0\x9f\xaa\x99"s},
        {"text.nul", "before\0after"s},
        {"text.long", std::string(200000, 'x')},
        {"'); DROP TABLE settings; --", "quotes in a key stay a key"s},
        {"key\0with nul"s, 1},
        {"", "the empty key"s},
    };
    return entries;
}

TEST_F(SettingsStoreTest, EveryTypeAndAwkwardValueSurvivesARelaunch) {
    {
        SettingsStore store(file_);
        for (const auto& [key, value] : AwkwardEntries()) {
            std::visit(
                [&, &key = key](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    // The branches are chosen at compile time, since passing a string to SetInt
                    // would not even compile.
                    if constexpr (std::is_same_v<T, int>)
                        store.SetInt(key, v);
                    if constexpr (std::is_same_v<T, float>)
                        store.SetFloat(key, v);
                    if constexpr (std::is_same_v<T, std::string>)
                        store.SetString(key, v);
                },
                value);
        }
        for (const auto& [key, value] : AwkwardEntries())
            ExpectTypedReads(store, key, value);
        // No EndFrame: closing must still hand the pending frame over.
    }
    // The first store was destroyed at the end of the block above, so these values can come only
    // from the file.
    SettingsStore reopened(file_);
    ExpectEntries(reopened.All(), AwkwardEntries(), "after reopening");
    for (const auto& [key, value] : AwkwardEntries())
        ExpectTypedReads(reopened, key, value);
    EXPECT_FALSE(reopened.HasKey("never.set"));
    EXPECT_EQ(reopened.GetInt("never.set", 5), 5);
    EXPECT_EQ(reopened.GetString("never.set", "d"), "d");
}

TEST_F(SettingsStoreTest, FlushCommitsWithNativeColumnTypes) {
    SettingsStore store(file_);
    store.SetInt("coins", 42);
    store.SetFloat("volume", 0.5f);
    store.SetString("name", "Ada");
    store.EndFrame();
    store.Flush();
    // Read through another connection while the store is still open: the data is committed, not
    // merely queued.
    RawConnection raw(file_);
    // typeof reports how SQLite stored each value, which would reveal a number saved as text. The
    // 0.5 is exact in binary and so prints without rounding digits.
    const auto rows = raw.Rows("SELECT key, typeof(value), value FROM settings ORDER BY key");
    const std::vector<std::vector<std::string>> expected = {
        {"coins", "integer", "42"}, {"name", "text", "Ada"}, {"volume", "real", "0.5"}};
    EXPECT_EQ(rows, expected);
}

TEST_F(SettingsStoreTest, AllListsEntriesSortedByKey) {
    SettingsStore store(file_);
    store.SetString("b", "two");
    store.SetInt("c", 3);
    store.SetFloat("a", 1.5f);
    // Keys are ordered by byte value: "B" is 0x42 and "a" is 0x61, so the capital comes first
    // although it was set last.
    store.SetInt("B", 0);
    ExpectEntries(store.All(), {{"B", 0}, {"a", 1.5f}, {"b", "two"s}, {"c", 3}}, "in memory");
    EXPECT_EQ(store.All().front().first, "B");
    EXPECT_EQ(store.All().back().first, "c");
}

// Each function makes the changes of one frame, and the test calls EndFrame after it. The expected
// entries are the state after the last frame.
struct FrameCase {
    const char* name;
    std::vector<std::function<void(SettingsStore&)>> frames;
    Entries expected;
};

std::vector<FrameCase> FrameCases() {
    // Used as a first frame, so that the frame after it acts on entries that were handed over
    // earlier.
    auto setAB = [](SettingsStore& s) {
        s.SetInt("a", 1);
        s.SetString("b", "bee");
    };
    return {
        {"later value in a frame wins",
         {[](SettingsStore& s) {
             s.SetInt("a", 1);
             s.SetInt("a", 2);
         }},
         {{"a", 2}}},
        {"type change replaces the old value",
         {setAB, [](SettingsStore& s) { s.SetFloat("a", 2.5f); }},
         {{"a", 2.5f}, {"b", "bee"s}}},
        {"delete is durable", {setAB, [](SettingsStore& s) { s.DeleteKey("a"); }}, {{"b", "bee"s}}},
        {"set then delete in one frame",
         {[](SettingsStore& s) {
             // The delete has to replace the pending set; if both were dropped or reordered, "a"
             // could return after reopening.
             s.SetInt("a", 1);
             s.DeleteKey("a");
         }},
         {}},
        {"delete then set in one frame",
         {setAB,
          [](SettingsStore& s) {
              // In the other order the set wins: "a" goes from 1 to 9, and the earlier delete must
              // not remove the 9.
              s.DeleteKey("a");
              s.SetInt("a", 9);
          }},
         {{"a", 9}, {"b", "bee"s}}},
        {"delete all is durable", {setAB, [](SettingsStore& s) { s.DeleteAll(); }}, {}},
        {"set after delete all in one frame",
         {setAB,
          [](SettingsStore& s) {
              // The clearing has to reach the file ahead of "c", or it would wipe the new entry
              // along with "a" and "b".
              s.DeleteAll();
              s.SetInt("c", 3);
          }},
         {{"c", 3}}},
        {"set before delete all in one frame",
         {setAB,
          [](SettingsStore& s) {
              // Here "c" is only pending when everything is deleted, so clearing the older entries
              // alone would not be enough.
              s.SetInt("c", 3);
              s.DeleteAll();
          }},
         {}},
        {"frames after delete all keep their changes",
         {setAB, [](SettingsStore& s) { s.DeleteAll(); },
          [](SettingsStore& s) { s.SetString("b", "new"); },
          [](SettingsStore& s) { s.SetInt("d", 4); }},
         {{"b", "new"s}, {"d", 4}}},
        {"deleting a missing key changes nothing",
         {setAB, [](SettingsStore& s) { s.DeleteKey("missing"); }},
         {{"a", 1}, {"b", "bee"s}}},
    };
}

// Each case runs twice: with the writer free, and with the writer stuck behind another
// connection's write lock so that the frames pile up and reach the disk merged into one batch.
class SettingsFrameTest : public SettingsStoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SettingsFrameTest, LastChangeWinsInMemoryAndOnDisk) {
    const bool writerHeldUp = GetParam();
    for (auto& c : FrameCases()) {
        SCOPED_TRACE(c.name);
        // All cases share one path within a single test, so each has to start without the file of
        // the case before.
        fs::remove_all(file_.parent_path());
        {
            SettingsStore store(file_);
            // This entry is committed and then deleted in a frame that is not flushed. No case
            // expects it, so a clearing that gets lost when frames merge shows up as an extra
            // "stale" key.
            store.SetString("stale", "from an earlier session");
            store.EndFrame();
            store.Flush();
            store.DeleteAll();
            store.EndFrame();
            auto lock = std::make_unique<RawConnection>(file_);
            // BEGIN IMMEDIATE takes the write lock at once, while a plain BEGIN would take it only
            // at the first write.
            if (writerHeldUp)
                lock->Exec("BEGIN IMMEDIATE");
            for (auto& frame : c.frames) {
                frame(store);
                store.EndFrame();
            }
            if (writerHeldUp) {
                // Gives the writer time to run into the lock before it is released; the committed
                // transaction itself changes nothing.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                lock->Exec("COMMIT");
            }
            lock.reset();
            store.Flush();
            // Memory is checked while the store is open, and the file after this block has closed
            // it. The two could differ if a batch were merged in the wrong order.
            ExpectEntries(store.All(), c.expected, "in memory");
        }
        SettingsStore reopened(file_);
        ExpectEntries(reopened.All(), c.expected, "after reopening");
    }
}

INSTANTIATE_TEST_SUITE_P(Writer, SettingsFrameTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "HeldUp" : "Free"; });

TEST_F(SettingsStoreTest, ChangesThatFailToCommitAreKeptAndRetried) {
    Log::Capture capture;
    {
        Engine engine;
        const NoticeBoard& board = NoticeBoard::Of(engine);
        SettingsStore store(file_);
        // Binding to the engine gives the store a notice board to report its failures to.
        Settings::Bind(engine, &store);
        RawConnection other(file_);
        // The lock stays held across both Flush calls below, so both batches fail.
        other.Exec("BEGIN IMMEDIATE");
        store.SetInt("coins", 10);
        store.EndFrame();
        store.Flush();  // gives up after the busy timeout instead of hanging
        EXPECT_TRUE(capture.Contains(LogLevel::Error, file_.string())) << "failure not logged";
        ASSERT_EQ(NoticesAbout(board, file_).size(), 1u) << "the player is told, not only the log";
        EXPECT_NE(NoticesAbout(board, file_)[0].find("cannot be saved"), std::string::npos);
        EXPECT_EQ(store.GetInt("coins"), 10) << "memory stays authoritative";
        // The failed batch still holds 10 for "coins". This newer 11 must win when the two are
        // merged, and "gems" must join them.
        store.SetInt("coins", 11);
        store.SetInt("gems", 2);
        store.EndFrame();
        store.Flush();
        other.Exec("COMMIT");
        EXPECT_TRUE(other.Rows("SELECT * FROM settings").empty());
        // Two flushes have failed by now, yet only the first may have logged an error.
        size_t errors = 0;
        for (const auto& line : capture.Lines())
            errors += line.level == LogLevel::Error;
        EXPECT_EQ(errors, 1u) << "a run of failures is logged once";
        store.Flush();  // nothing new handed over: the kept changes are retried anyway
        EXPECT_TRUE(capture.Contains(LogLevel::Normal, "works again"));
        EXPECT_TRUE(NoticesAbout(board, file_).empty()) << "the notice goes once saving works";
        // Both batches arrive with one retry: 11 has replaced the 10 that never reached the file.
        EXPECT_EQ(other.Rows("SELECT key, value FROM settings ORDER BY key"),
                  (std::vector<std::vector<std::string>>{{"coins", "11"}, {"gems", "2"}}));
    }
    SettingsStore reopened(file_);
    ExpectEntries(reopened.All(), {{"coins", 11}, {"gems", 2}}, "after reopening");
}

TEST_F(SettingsStoreTest, ValuesChangedEveryFrameAreCommittedAtMostFourTimesASecond) {
    using Clock = std::chrono::steady_clock;
    const auto quarter = std::chrono::milliseconds(250);
    SettingsStore store(file_);
    const auto start = Clock::now();
    int frame = 0;
    // Runs for 3 * 250 - 100 = 650 ms, ending well clear of the third interval boundary.
    while (Clock::now() - start < 3 * quarter - std::chrono::milliseconds(100)) {
        store.SetInt("Frame", ++frame);
        store.SetFloat("Timer", static_cast<float>(frame) / 60);
        store.EndFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Dividing durations gives whole intervals: 650 / 250 is 2, so at most 1 + 2 = 3 commits are
    // allowed, the first at once and one more for each full interval. A slower run raises the
    // limit with it.
    const auto intervals = (Clock::now() - start) / quarter;
    const auto commits = store.CommitCount();
    EXPECT_LE(commits, static_cast<std::uint64_t>(1 + intervals)) << frame << " frames";
    EXPECT_GE(commits, 2u) << "commits go on while the values keep changing";
    store.Flush();
    RawConnection raw(file_);
    EXPECT_EQ(StoredValue(raw, "Frame"), std::to_string(frame)) << "the last frame wins";
}

TEST_F(SettingsStoreTest, SaveCommitsAtOnceWhereAFrameWaitsForTheInterval) {
    using Clock = std::chrono::steady_clock;
    SettingsStore store(file_);
    RawConnection raw(file_);
    store.SetInt("Coins", 1);
    store.EndFrame();
    store.Flush();  // a commit just now: the next frame's changes wait for the interval
    store.SetInt("Coins", 2);
    store.EndFrame();
    // A third of the interval is too short for the timed commit, so the file must still show the
    // old value.
    std::this_thread::sleep_for(SettingsWriter::kCommitInterval / 3);
    EXPECT_EQ(StoredValue(raw, "Coins"), "1") << "a frame's changes are coalesced";
    store.Flush();
    // No EndFrame follows, so Save has to hand over the open frame itself.
    store.SetInt("Coins", 3);
    const auto saved = Clock::now();
    store.Save();
    // Polls the file but gives up after four fifths of the interval, before an ordinary timed
    // commit could produce the same value. Multiplying first matters, as 4 / 5 alone would be 0 in
    // integers.
    while (StoredValue(raw, "Coins") != "3" &&
           Clock::now() - saved < SettingsWriter::kCommitInterval * 4 / 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(StoredValue(raw, "Coins"), "3") << "Save does not wait for the interval";
}

// The writer sleeps out the interval with a frame's batch queued and is not woken by later
// frames: a Save that turns the queued batch urgent must still wake it.
TEST_F(SettingsStoreTest, SaveWakesAWriterThatWaitsWithAFrameQueued) {
    using Clock = std::chrono::steady_clock;
    SettingsStore store(file_);
    RawConnection raw(file_);
    store.SetInt("Coins", 1);
    store.EndFrame();
    store.Flush();  // a commit just now: the next frames wait for the interval
    store.SetInt("Coins", 2);
    store.EndFrame();
    // This second frame joins the batch already queued with "Coins" at 2. Save then adds the 3, so
    // one commit should carry "Coins" 3 and "Gems" 5.
    store.SetInt("Gems", 5);
    store.EndFrame();
    store.SetInt("Coins", 3);
    const auto saved = Clock::now();
    store.Save();
    while (StoredValue(raw, "Coins") != "3" &&
           Clock::now() - saved < SettingsWriter::kCommitInterval * 4 / 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(StoredValue(raw, "Coins"), "3") << "Save does not wait for the interval";
    EXPECT_EQ(StoredValue(raw, "Gems"), "5") << "the queued frames go with it";
}

// A frame handed over right behind a Save, before the writer has woken, merges with it: the
// merged batch is still committed at once. The writer may wake between the two, so a few rounds.
TEST_F(SettingsStoreTest, AFrameRightBehindASaveDoesNotDelayIt) {
    using Clock = std::chrono::steady_clock;
    SettingsStore store(file_);
    RawConnection raw(file_);
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        // The 0 gives Flush a change to commit, which starts the interval anew, and it differs
        // from the values 1 to 5 awaited below.
        store.SetInt("Coins", 0);
        store.EndFrame();
        store.Flush();  // a commit just now: a frame alone would wait for the interval
        const auto saved = Clock::now();
        store.SetInt("Coins", round);
        store.Save();
        // This ordinary frame arrives after the Save and must not turn the urgent batch back into
        // one that waits.
        store.SetInt("Timer", round);
        store.EndFrame();
        while (StoredValue(raw, "Coins") != std::to_string(round) &&
               Clock::now() - saved < SettingsWriter::kCommitInterval * 4 / 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(StoredValue(raw, "Coins"), std::to_string(round));
    }
}

// The file holds the player's balance and purchases: it, its WAL companions and the folders
// made for it are readable by their owner alone, whatever the umask; a folder that was there
// keeps its mode, and a file an older run left readable by all is narrowed at the next start.
TEST_F(SettingsStoreTest, TheFileItsCompanionsAndTheFoldersMadeForItAreTheOwnersAlone) {
    // With this mask new files would normally get mode 0644 and folders 0755, so the narrower
    // modes expected below must come from the store. The mask belongs to the whole process, hence
    // the saved value.
    const mode_t umaskBefore = ::umask(022);
    const fs::perms there = fs::status(folder_).permissions();
    // Two folder levels are missing, so that each one the store creates can be checked.
    file_ = folder_ / "deep" / "profile" / "settings.db";
    const auto owner = [](const fs::path& path) {
        return fs::status(path).permissions() & fs::perms::all;
    };
    {
        SettingsStore store(file_);
        store.SetInt("Coins", 5);
        store.EndFrame();
        store.Flush();
        // Checked while the store is open, because SQLite normally removes the -wal and -shm files
        // when the last connection closes.
        for (const char* suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(owner(file_.string() + suffix),
                      fs::perms::owner_read | fs::perms::owner_write)
                << suffix;
        for (const fs::path& made : {folder_ / "deep", folder_ / "deep" / "profile"})
            EXPECT_EQ(owner(made), fs::perms::owner_all) << made;
        EXPECT_EQ(fs::status(folder_).permissions(), there);
    }
    // Widens the file to 0644, as an older run might have left it; opening it again has to bring
    // it back to 0600.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
    SettingsStore again(file_);
    EXPECT_EQ(owner(file_), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(again.GetInt("Coins", 0), 5);
    ::umask(umaskBefore);
}

TEST_F(SettingsStoreTest, WriterCheckpointsSoTheWalStaysSmall) {
    SettingsStore store(file_);
    // At one page frame or more per commit, the log would grow to at least six times
    // kCheckpointPages without checkpoints, three times the limit tested below.
    const int commits = 6 * SettingsDatabase::kCheckpointPages;
    for (int i = 0; i < commits; ++i) {
        store.SetInt("Frame", i);
        store.SetString("Stack0Coin0", "coin " + std::to_string(i));
        store.EndFrame();
        // Flushing in every round makes each a commit of its own; otherwise the writer would merge
        // many rounds into a few.
        store.Flush();
    }
    const fs::path wal = file_.string() + "-wal";
    ASSERT_TRUE(fs::exists(wal)) << "the store should run in WAL mode";
    // Every commit adds at least one page frame; without checkpoints the log would hold them all.
    const auto walFrame = SettingsDatabase::kPageSize + 24u;
    // A frame in the log is one page plus a 24-byte header. After a checkpoint SQLite can reuse
    // the log from its start, so its size levels off.
    EXPECT_LT(fs::file_size(wal), 2u * SettingsDatabase::kCheckpointPages * walFrame);
    EXPECT_GT(fs::file_size(wal), 0u);
}

TEST_F(SettingsStoreTest, UnreadableRowsAreSkippedAndTheRestLoads) {
    // No store has run yet, and SQLite creates a missing file but not a missing folder.
    fs::create_directories(file_.parent_path());
    {
        RawConnection raw(file_);
        // The value column has no declared type, so SQLite keeps each value as inserted, including
        // those that contradict the type number beside them.
        raw.Exec(
            "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
            "WITHOUT ROWID");
        // The good rows show the numbering: 0 for int, 1 for float, 2 for text. 1099511627776 is 2
        // to the 40th and does not fit an int, and 1e300 is far above the largest float, about
        // 3.4e38.
        raw.Exec(
            "INSERT INTO settings VALUES "
            "('good.int', 0, 7), ('good.text', 2, 'ok'), ('good.float', 1, 0.25),"
            "('int.as.text', 0, 'seven'), ('int.too.big', 0, 1099511627776),"
            "('float.too.big', 1, 1e300), ('text.as.int', 2, 5), ('unknown.type', 9, 1),"
            "('type.as.text', 'int', 1), ('blob.key', 0, 1)");
        // SQLite does not convert a BLOB to text even in a TEXT column, so this key keeps the
        // wrong type.
        raw.Exec("UPDATE settings SET key = CAST('blob.key' AS BLOB) WHERE key = 'blob.key'");
    }
    // Started before the store is opened, since the warnings are logged while it loads.
    Log::Capture capture;
    SettingsStore store(file_);
    ExpectEntries(store.All(), {{"good.int", 7}, {"good.text", "ok"s}, {"good.float", 0.25f}},
                  "loaded");
    for (const char* bad : {"int.as.text", "int.too.big", "float.too.big", "text.as.int",
                            "unknown.type", "type.as.text", "blob.key"})
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, bad)) << bad;
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "")) << "bad rows are not a corrupt file";
    // A bad row is replaced by the next write to its key.
    store.SetInt("int.as.text", 8);
    store.EndFrame();
    store.Flush();
    RawConnection raw(file_);
    EXPECT_EQ(raw.Rows("SELECT value FROM settings WHERE key = 'int.as.text'"),
              (std::vector<std::vector<std::string>>{{"8"}}));
}

}  // namespace
}  // namespace engine
