#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "Engine/Settings/SettingValue.h"
#include "Engine/Settings/SettingsBatch.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The SQLite side of the settings: one connection, the prepared statements, and the commit and
// checkpoint steps. Opened on the main thread, then used only by the writer thread.
class SettingsDatabase {
  public:
    // The file exists but is no usable settings database (not SQLite, damaged, foreign schema).
    class Corrupt : public std::runtime_error {
      public:
        using std::runtime_error::runtime_error;
    };

    // Throws Corrupt for a bad file and SettingsError when the file cannot be opened for writing.
    explicit SettingsDatabase(std::filesystem::path file);
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;
    ~SettingsDatabase();

    // Every readable row; rows whose value does not match their type are skipped with a warning.
    std::unordered_map<std::string, SettingValue> LoadAll();
    // Every row of the records table.
    std::unordered_map<std::string, std::string> LoadRecords();

    // Applies the batch in one transaction. On failure nothing is applied and LastError() says why.
    bool Commit(const SettingsBatch& batch);
    const std::string& LastError() const { return lastError_; }

    // Copies the WAL back into the database once it has grown past a threshold, so it stays small
    // without the commit itself ever paying for a checkpoint.
    void CheckpointIfDue();

    // The page size of a new file: the smallest SQLite has.
    static constexpr int kPageSize = 512;
    // WAL size, in pages, that triggers a checkpoint (about 270 KB with 512-byte pages).
    static constexpr int kCheckpointPages = 500;

  private:
    struct CloseConnection {
        void operator()(sqlite3* db) const;
    };
    struct FinalizeStatement {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

    void Examine();
    void Connect(int flags);
    void FinalizeStatements();
    void Configure();
    void CheckIntegrity();
    bool HasTable(const char* name);
    void PrepareStatements();
    void PrepareRecordStatements();
    void CheckWritable();
    Statement Prepare(const char* sql);
    void Exec(const std::string& sql, const char* what);
    [[noreturn]] void Fail(int code, const char* what);
    bool Step(sqlite3_stmt* statement);
    bool BindAndStep(sqlite3_stmt* statement, const std::string& key, const SettingValue* value);
    bool ApplyChanges(const SettingsBatch& batch);
    bool ApplyRecords(const SettingsBatch& batch);
    void RecordError(const char* what);
    static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);

    std::filesystem::path file_;
    std::unique_ptr<sqlite3, CloseConnection> db_;
    Statement select_;
    Statement upsert_;
    Statement delete_;
    Statement clear_;
    Statement selectRecords_;
    Statement upsertRecord_;
    Statement deleteRecord_;
    std::string lastError_;
    int walPages_ = 0;
};

}  // namespace engine
