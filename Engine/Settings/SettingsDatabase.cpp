/*
 * Keeps settings and records in two tables of one SQLite file. The constructor first examines an
 * existing file read-only, then opens it for writing, sets up the WAL, creates the tables,
 * prepares the statements and tests the write lock. After that LoadAll and LoadRecords read the
 * rows, and Commit applies a batch in a single transaction. Each commit in WAL mode reports the
 * WAL's length through a hook, and CheckpointIfDue acts on that number later. Failures during
 * opening and loading throw, while Commit returns false and leaves its reason in lastError_.
 */
#include "Engine/Settings/SettingsDatabase.h"

#include <sqlite3.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "Engine/Core/Log.h"
#include "Engine/Settings/SettingsError.h"
#include "Engine/Settings/SettingsFile.h"

namespace engine {
namespace {

// Stored in the type column; values on disk, so never renumber them.
constexpr int kIntType = 0;
constexpr int kFloatType = 1;
constexpr int kTextType = 2;

// Another process holding the write lock makes the writer wait this long before it gives up on
// the batch (and keeps it for the next try); short enough that quitting never hangs on it.
constexpr int kBusyTimeoutMs = 200;

// The value column has no declared type, so SQLite applies no conversion and keeps the storage
// class that was bound: a float of 1.0 stays REAL and a text of "12" stays TEXT. The decoders
// depend on this when they compare the storage class with the type column.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";

// Text rows kept beside the settings and committed with them, but never wiped with them.
constexpr const char* kCreateRecords =
    "CREATE TABLE IF NOT EXISTS records("
    "key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID";

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

bool IsCorruption(int code) {
    // Extended result codes carry the primary code in their low byte: 267, for example, is 11 +
    // 256, and the mask gives back 11, which is SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string ColumnString(sqlite3_stmt* statement, int column) {
    // The length is taken from SQLite and not from a terminator, so text with embedded zero bytes
    // survives. The pointer can be null for an empty value, which becomes an empty string.
    const auto* text = static_cast<const char*>(sqlite3_column_blob(statement, column));
    const int bytes = sqlite3_column_bytes(statement, column);
    return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

std::optional<SettingValue> DecodeFloat(sqlite3_stmt* statement) {
    const int storage = sqlite3_column_type(statement, 2);
    // SQLite stores NaN as NULL; reading it back as NaN keeps the round trip faithful.
    if (storage == SQLITE_NULL)
        return std::numeric_limits<float>::quiet_NaN();
    if (storage != SQLITE_FLOAT)
        return std::nullopt;
    const double value = sqlite3_column_double(statement, 2);
    // A finite double beyond the float range, such as 1e39, has no defined conversion to float and
    // makes the row unreadable. Infinity is let through because a float can hold it.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return std::nullopt;
    return static_cast<float>(value);
}

std::optional<SettingValue> DecodeInt(sqlite3_stmt* statement) {
    if (sqlite3_column_type(statement, 2) != SQLITE_INTEGER)
        return std::nullopt;
    const sqlite3_int64 value = sqlite3_column_int64(statement, 2);
    // SQLite integers have 64 bits; a stored 3000000000 is refused here instead of being wrapped
    // into a negative int.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// Expects a row of select_, with key, type and value in columns 0, 1 and 2. The type column picks
// the decoder, and the value's storage class must agree with it; nullopt marks the row as
// unreadable.
std::optional<SettingValue> DecodeValue(sqlite3_stmt* statement) {
    if (sqlite3_column_type(statement, 1) != SQLITE_INTEGER)
        return std::nullopt;
    switch (sqlite3_column_int64(statement, 1)) {
        case kIntType:
            return DecodeInt(statement);
        case kFloatType:
            return DecodeFloat(statement);
        case kTextType:
            if (sqlite3_column_type(statement, 2) != SQLITE_TEXT)
                return std::nullopt;
            return ColumnString(statement, 2);
        default:
            return std::nullopt;
    }
}

// Fills parameters 2 and 3 of upsert_; the key in parameter 1 is bound by BindAndStep. Parameters
// count from 1, while the result columns read by the decoders count from 0.
int BindValue(sqlite3_stmt* statement, const SettingValue& value) {
    if (const int* number = std::get_if<int>(&value)) {
        sqlite3_bind_int(statement, 2, kIntType);
        return sqlite3_bind_int(statement, 3, *number);
    }
    if (const float* real = std::get_if<float>(&value)) {
        sqlite3_bind_int(statement, 2, kFloatType);
        return sqlite3_bind_double(statement, 3, *real);
    }
    const auto& text = std::get<std::string>(value);
    sqlite3_bind_int(statement, 2, kTextType);
    // SQLITE_STATIC makes SQLite use the string's own bytes without a copy, so the value must stay
    // alive until BindAndStep has stepped the statement and cleared its bindings.
    return sqlite3_bind_text64(statement, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

void SettingsDatabase::CloseConnection::operator()(sqlite3* db) const {
    sqlite3_close(db);
}

void SettingsDatabase::FinalizeStatement::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SettingsDatabase::SettingsDatabase(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code ec;
    if (std::filesystem::exists(file_, ec))
        Examine();
    Connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // Done before the WAL is switched on, because SQLite gives the -wal and -shm files it creates
    // the permissions of the main file.
    SettingsFile::MakePrivate(file_);
    // Must come before the tables are created: the first table gives the file its pages, and after
    // that the page size no longer changes. The statements come after the tables, since preparing
    // them needs the tables to exist.
    Configure();
    Exec(kCreateTable, "creating the settings table");
    Exec(kCreateRecords, "creating the records table");
    PrepareStatements();
    PrepareRecordStatements();
    CheckWritable();
}

// The file is judged through a read-only connection: closing a read-write one would checkpoint a
// WAL into the file or delete it, and a set-aside copy must be exactly what was found.
void SettingsDatabase::Examine() {
    Connect(SQLITE_OPEN_READONLY);
    CheckIntegrity();
    if (HasTable("settings"))
        PrepareStatements();
    // Files from before the records table simply get one; a foreign one is refused.
    if (HasTable("records"))
        PrepareRecordStatements();
    // sqlite3_close refuses to close a connection that still has open statements, so they go
    // first. The constructor prepares them again on the writable connection.
    FinalizeStatements();
    db_.reset();
}

void SettingsDatabase::Connect(int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file_.c_str(), &raw, flags, nullptr);
    // SQLite usually hands out a handle even when opening fails. Taking ownership before the check
    // gets it closed, and lets Fail read the error message from it.
    db_.reset(raw);
    if (rc != SQLITE_OK)
        Fail(rc, "opening");
    sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
}

void SettingsDatabase::FinalizeStatements() {
    select_.reset();
    upsert_.reset();
    delete_.reset();
    clear_.reset();
    selectRecords_.reset();
    upsertRecord_.reset();
    deleteRecord_.reset();
}

// Statements are finalized by their members; the connection closes last and, being the only one,
// checkpoints and removes the WAL on its way out.
SettingsDatabase::~SettingsDatabase() = default;

void SettingsDatabase::Configure() {
    // Every commit writes each page it touches whole into the WAL, and a game stores some value
    // every frame: small pages keep that wear down (a whole settings table is a few kilobytes).
    // It takes effect only in a file that has no pages yet; older files keep theirs.
    Exec("PRAGMA page_size=" + std::to_string(kPageSize), "setting the page size");
    Statement mode = Prepare("PRAGMA journal_mode=WAL");
    if (!Step(mode.get()))
        Fail(sqlite3_errcode(db_.get()), "switching to WAL");
    if (ColumnString(mode.get(), 0) != "wal")
        Log::Warning("settings file " + Quoted(file_) +
                     ": WAL journal not available, commits will be slower");
    mode.reset();
    Exec("PRAGMA synchronous=NORMAL", "setting the sync mode");
    // Checkpoints are run by the writer thread itself (CheckpointIfDue), never inside a commit.
    sqlite3_wal_autocheckpoint(db_.get(), 0);
    // Has to follow the call above: SQLite's automatic checkpoint is itself built on the WAL hook,
    // so setting it afterwards would replace this one. The raw this pointer stays valid because
    // the class can be neither copied nor moved.
    sqlite3_wal_hook(db_.get(), &SettingsDatabase::OnWalCommit, this);
}

void SettingsDatabase::CheckIntegrity() {
    Statement check = Prepare("PRAGMA quick_check");
    if (!Step(check.get()))
        Fail(sqlite3_errcode(db_.get()), "checking integrity");
    // A sound file yields the single row "ok"; otherwise the first row describes a problem, and
    // that one is enough for the message.
    const std::string verdict = ColumnString(check.get(), 0);
    if (verdict != "ok")
        throw Corrupt("damaged database: " + verdict);
}

bool SettingsDatabase::HasTable(const char* name) {
    Statement lookup = Prepare("SELECT 1 FROM sqlite_schema WHERE name = ?1");
    sqlite3_bind_text(lookup.get(), 1, name, -1, SQLITE_STATIC);
    // Steps directly instead of through Step, which would report an error and a missing table
    // alike as false.
    const int rc = sqlite3_step(lookup.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Fail(rc, "reading the schema");
    return rc == SQLITE_ROW;
}

void SettingsDatabase::PrepareStatements() {
    // A settings table from some other layout fails here (missing columns, no unique key).
    try {
        // Preparing compiles the SQL against the real schema, so this doubles as the layout check.
        // The column order here is the one DecodeValue and LoadAll read by index.
        select_ = Prepare("SELECT key, type, value FROM settings");
        upsert_ = Prepare(
            "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
        delete_ = Prepare("DELETE FROM settings WHERE key = ?1");
        clear_ = Prepare("DELETE FROM settings");
    } catch (const SettingsError&) {
        // Only the generic SQLITE_ERROR, which SQLite gives for an unknown column or an ON
        // CONFLICT without a matching unique key, means a foreign layout. A busy or failing disk
        // is rethrown unchanged, so a good file is not declared corrupt. A Corrupt thrown by
        // Prepare is no SettingsError and passes this handler by.
        if ((sqlite3_errcode(db_.get()) & 0xff) != SQLITE_ERROR)
            throw;
        throw Corrupt(std::string("unexpected settings table layout: ") +
                      sqlite3_errmsg(db_.get()));
    }
}

void SettingsDatabase::PrepareRecordStatements() {
    try {
        selectRecords_ = Prepare("SELECT key, value FROM records");
        upsertRecord_ = Prepare(
            "INSERT INTO records(key, value) VALUES(?1, ?2) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        deleteRecord_ = Prepare("DELETE FROM records WHERE key = ?1");
    } catch (const SettingsError&) {
        // The same distinction as in PrepareStatements: a layout error becomes Corrupt, anything
        // else keeps its own error.
        if ((sqlite3_errcode(db_.get()) & 0xff) != SQLITE_ERROR)
            throw;
        throw Corrupt(std::string("unexpected records table layout: ") + sqlite3_errmsg(db_.get()));
    }
}

void SettingsDatabase::CheckWritable() {
    // Opening for writing can still succeed on a write-protected file, as SQLite then falls back
    // to read-only access; hence the explicit question.
    if (sqlite3_db_readonly(db_.get(), "main") == 1)
        throw SettingsError("the settings file " + Quoted(file_) + " is read-only");
    // Taking the write lock once proves the file and its folder accept writes before any game
    // progress depends on it.
    Exec("BEGIN IMMEDIATE", "taking the write lock");
    Exec("COMMIT", "releasing the write lock");
}

SettingsDatabase::Statement SettingsDatabase::Prepare(const char* sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK)
        Fail(rc, "preparing a statement");
    return statement;
}

void SettingsDatabase::Exec(const std::string& sql, const char* what) {
    const int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Fail(rc, what);
}

// Turns an SQLite code into one of two exceptions: Corrupt when the file's content is at fault,
// SettingsError for everything else, such as a lock or a missing permission. Without a connection
// the text comes from the code alone.
void SettingsDatabase::Fail(int code, const char* what) {
    const std::string detail = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code);
    if (IsCorruption(code))
        throw Corrupt(std::string(what) + ": " + detail);
    throw SettingsError("cannot use the settings file " + Quoted(file_) + " (" + what +
                        "): " + detail);
}

bool SettingsDatabase::Step(sqlite3_stmt* statement) {
    // False means either no more rows or an error; callers that expect a row treat both as a
    // failure and read the code from the connection.
    return sqlite3_step(statement) == SQLITE_ROW;
}

std::unordered_map<std::string, SettingValue> SettingsDatabase::LoadAll() {
    std::unordered_map<std::string, SettingValue> values;
    sqlite3_stmt* select = select_.get();
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        std::string key = ColumnString(select, 0);
        std::optional<SettingValue> value = DecodeValue(select);
        // A row that fails is left out of the result but stays in the file; loading deletes
        // nothing.
        if (value && sqlite3_column_type(select, 0) == SQLITE_TEXT) {
            values.insert_or_assign(std::move(key), std::move(*value));
        } else {
            Log::Warning("settings file " + Quoted(file_) + ": ignoring the unreadable entry \"" +
                         key.substr(0, 64) + "\"");
        }
    }
    // Reset ends the read that the statement holds open, also when the loop stopped on an error;
    // rc keeps the step's own result for the test below.
    sqlite3_reset(select);
    if (rc != SQLITE_DONE)
        Fail(rc, "reading the settings");
    return values;
}

std::unordered_map<std::string, std::string> SettingsDatabase::LoadRecords() {
    std::unordered_map<std::string, std::string> records;
    sqlite3_stmt* select = selectRecords_.get();
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        if (sqlite3_column_type(select, 0) == SQLITE_TEXT &&
            sqlite3_column_type(select, 1) == SQLITE_TEXT)
            records.insert_or_assign(ColumnString(select, 0), ColumnString(select, 1));
        else
            Log::Warning("settings file " + Quoted(file_) + ": ignoring an unreadable record");
    }
    sqlite3_reset(select);
    if (rc != SQLITE_DONE)
        Fail(rc, "reading the records");
    return records;
}

bool SettingsDatabase::Commit(const SettingsBatch& batch) {
    // IMMEDIATE takes the write lock at the start, so a lock held by another process shows up
    // here, after the busy timeout, and not halfway through the batch.
    if (sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        RecordError("starting a transaction");
        return false;
    }
    bool ok = ApplyChanges(batch) && ApplyRecords(batch);
    if (ok && sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        RecordError("committing");
        ok = false;
    }
    // Some errors, a full disk among them, can make SQLite roll back by itself. Autocommit being
    // off shows that the transaction is still open, as after a COMMIT that found the database
    // busy, and it must be ended before the next BEGIN. The reason was recorded earlier because
    // this call would replace the connection's message.
    if (!ok && !sqlite3_get_autocommit(db_.get()))
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

bool SettingsDatabase::ApplyChanges(const SettingsBatch& batch) {
    // The wipe goes before the changes, matching the batch's meaning: clearAll together with "a" =
    // 5 leaves exactly one row, "a". The clearing statement has no parameters, so the empty key
    // passed here is not bound.
    if (batch.clearAll && !BindAndStep(clear_.get(), {}, nullptr)) {
        RecordError("clearing the settings");
        return false;
    }
    for (const auto& [key, change] : batch.changes) {
        // An empty optional is a delete, which needs just the key, so a null value is passed
        // along. Deleting a key that has no row also ends in SQLITE_DONE and counts as success.
        sqlite3_stmt* statement = change ? upsert_.get() : delete_.get();
        if (!BindAndStep(statement, key, change ? &*change : nullptr)) {
            RecordError("writing a setting");
            return false;
        }
    }
    return true;
}

// Runs inside the transaction opened by Commit, after the settings. It does not look at clearAll,
// which is how records survive a wipe.
bool SettingsDatabase::ApplyRecords(const SettingsBatch& batch) {
    for (const auto& [key, text] : batch.records) {
        sqlite3_stmt* statement = text ? upsertRecord_.get() : deleteRecord_.get();
        int rc =
            sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK && text)
            rc = sqlite3_bind_text64(statement, 2, text->data(), text->size(), SQLITE_STATIC,
                                     SQLITE_UTF8);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(statement);
        // The statement is reused for the next key, and SQLite refuses new bindings on one that
        // has been stepped but not reset. Clearing also drops the pointers into the batch's
        // strings.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (rc != SQLITE_DONE) {
            RecordError("writing a record");
            return false;
        }
    }
    return true;
}

bool SettingsDatabase::BindAndStep(sqlite3_stmt* statement, const std::string& key,
                                   const SettingValue* value) {
    int rc = SQLITE_OK;
    // clear_ takes no parameters, and binding a key to it would fail with SQLITE_RANGE.
    if (sqlite3_bind_parameter_count(statement) > 0)
        rc = sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK && value)
        rc = BindValue(statement, *value);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // rc still holds the first failing bind or the step's result; a statement that writes and
    // returns no rows succeeds with SQLITE_DONE.
    return rc == SQLITE_DONE;
}

void SettingsDatabase::RecordError(const char* what) {
    lastError_ = std::string(what) + ": " + sqlite3_errmsg(db_.get());
}

void SettingsDatabase::CheckpointIfDue() {
    if (walPages_ < kCheckpointPages)
        return;
    // Zeroed before the attempt, so a failed checkpoint is not repeated on each call; the next
    // commit reports the WAL's length again and makes it due once more. PASSIVE copies what it can
    // without waiting for other connections.
    walPages_ = 0;
    const int rc =
        sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Log::Warning("settings file " + Quoted(file_) +
                     ": checkpoint failed: " + sqlite3_errmsg(db_.get()));
}

int SettingsDatabase::OnWalCommit(void* self, sqlite3*, const char*, int pages) {
    // SQLite passes the total number of pages in the WAL, not those of this commit, so the value
    // is assigned and not added: after commits reporting 498 and 503, walPages_ is 503 and the
    // threshold of 500 is reached.
    static_cast<SettingsDatabase*>(self)->walPages_ = pages;
    // Any other code would be handed back as an error by the statement that made the commit,
    // although the data is already committed.
    return SQLITE_OK;
}

}  // namespace engine
