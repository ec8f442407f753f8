#include "Sandbox/OrderStore.h"

#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "Engine/Core/Log.h"
#include "Sandbox/PrivateFiles.h"

namespace sandbox {

// A prepared statement with its bound values. Statements come from the store's cache, so each
// SQL text is compiled once; going out of scope resets the statement for its next use.
class OrderStore::Statement {
  public:
    Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    ~Statement() {
        // Reset ends the run, so a half-read SELECT no longer holds its read lock. It leaves bound
        // values in place, which is why they are cleared separately before the statement goes back
        // to the cache.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameter indexes start at 1, while the column indexes of Text, Int and Real start at 0.
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string may be gone before Step runs.
    Statement& Bind(int index, const std::string& text) {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, int64_t value) {
        sqlite3_bind_int64(statement_, index, value);
        return *this;
    }
    Statement& Bind(int index, double value) {
        sqlite3_bind_double(statement_, index, value);
        return *this;
    }
    // True while a row is there to read.
    bool Step() {
        const int code = sqlite3_step(statement_);
        if (code == SQLITE_ROW)
            return true;
        // Anything but a row or a normal end becomes an exception, including a lock still held by
        // another process when the busy timeout runs out.
        if (code != SQLITE_DONE)
            throw std::runtime_error(std::string("orders: ") + sqlite3_errmsg(db_));
        return false;
    }
    std::string Text(int column) const {
        // The text is fetched before its byte count, since the fetch may convert the value and the
        // count must describe the converted form. A NULL column, such as an absent app_order_id,
        // reads as an empty string.
        const auto* text = sqlite3_column_text(statement_, column);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
                    : std::string();
    }
    int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
    double Real(int column) const { return sqlite3_column_double(statement_, column); }

  private:
    sqlite3* db_;
    sqlite3_stmt* statement_;
};

OrderStore::Statement OrderStore::PrepareIn(sqlite3* db, StatementCache& cache,
                                            const std::string& sql) {
    auto it = cache.find(sql);
    if (it == cache.end()) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("orders: ") + sqlite3_errmsg(db));
        it = cache.emplace(sql, statement).first;
    }
    return Statement(db, it->second);
}

OrderStore::Statement OrderStore::Prepare(const std::string& sql) {
    return PrepareIn(db_, statements_, sql);
}

// Each connection serves one thread at a time (the writer under the store's lock, a reader the
// thread that took it), so SQLite's own lock on each connection is left out (NOMUTEX).
struct OrderStore::Reader {
    sqlite3* db = nullptr;
    StatementCache statements;
    ~Reader() {
        for (auto& [sql, statement] : statements)
            sqlite3_finalize(statement);
        sqlite3_close(db);
    }
};

template <class Read>
auto OrderStore::OnReader(Read&& read) {
    std::unique_ptr<Reader> reader;
    {
        std::lock_guard lock(readersMutex_);
        if (!idleReaders_.empty()) {
            reader = std::move(idleReaders_.back());
            idleReaders_.pop_back();
        }
    }
    if (!reader) {
        reader = std::make_unique<Reader>();
        if (sqlite3_open_v2(file_.c_str(), &reader->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("Sandbox: cannot open a read connection to " + file_.string());
        sqlite3_busy_timeout(reader->db, 2000);
    }
    struct GiveBack {
        OrderStore& store;
        std::unique_ptr<Reader>& reader;
        ~GiveBack() {
            std::lock_guard lock(store.readersMutex_);
            store.idleReaders_.push_back(std::move(reader));
        }
    } giveBack{*this, reader};
    return read(*reader);
}

// Must run before sqlite3_close, which refuses to close a connection that still has unfinalized
// statements.
void OrderStore::FinalizeStatements() {
    for (auto& [sql, statement] : statements_)
        sqlite3_finalize(statement);
    statements_.clear();
}

namespace {

// FindOne reads these 13 columns by position, 0 for order_no up to 12 for launch_data, so a change
// of order here needs the same change there.
constexpr const char* kColumns =
    "order_no, app_order_id, service, channel, charge_id, amount, currency, status, card_last4, "
    "app_user_id, created_at, pay_at, launch_data";

constexpr int64_t kFirstNumber = 100000000;

struct WrongShape : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Select(const char* where) {
    return std::string("SELECT ") + kColumns + " FROM orders " + where;
}

// Built once: the statement caches are looked up by these texts at every read.
const std::string& ByOrderNo() {
    static const std::string sql = Select("WHERE order_no = ?1");
    return sql;
}
const std::string& ByAppOrderId() {
    static const std::string sql = Select("WHERE app_order_id = ?1");
    return sql;
}

bool IsDamaged(int code) {
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

void SetAside(const std::filesystem::path& file) {
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const auto aside = file.string() + ".corrupt-" + std::to_string(stamp);
    std::error_code ignored;
    std::filesystem::rename(file, aside, ignored);
    std::filesystem::remove(file.string() + "-wal", ignored);
    std::filesystem::remove(file.string() + "-shm", ignored);
    engine::Log::Error("Sandbox: the orders file " + file.string() +
                       " is not a usable orders database; it was set aside as " + aside);
}

}  // namespace

OrderStore::OrderStore(const std::filesystem::path& file) : file_(file) {
    // SQLite's memory statistics take one process-wide lock on every allocation, which the
    // read connections of the server's threads would queue on. It can only be switched off
    // before SQLite's first use in the process; later the call fails and changes nothing.
    static std::once_flag quiet;
    std::call_once(quiet, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    MakePrivateFolders(file.parent_path());
    try {
        Open(file);
        CreateSchema();
    } catch (const std::runtime_error& e) {
        const bool wrongShape = dynamic_cast<const WrongShape*>(&e) != nullptr;
        if (!wrongShape && !IsDamaged(db_ ? sqlite3_extended_errcode(db_) & 0xff : SQLITE_OK))
            throw;
        FinalizeStatements();
        sqlite3_close(db_);
        db_ = nullptr;
        SetAside(file);
        Open(file);
        CreateSchema();
    }
}

OrderStore::~OrderStore() {
    // The writer closes last, so its close folds the journal back into the file.
    idleReaders_.clear();
    FinalizeStatements();
    sqlite3_close(db_);
}

void OrderStore::Open(const std::filesystem::path& file) {
    // SQLite gives its journal files the database's mode.
    MakePrivateFile(file);
    for (const char* journal : {"-wal", "-shm"})
        if (std::filesystem::exists(file.string() + journal))
            MakePrivateFile(file.string() + journal);
    if (sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("Sandbox: cannot open the orders file " + file.string() + ": " +
                                 why);
    }
    sqlite3_busy_timeout(db_, 2000);
}

void OrderStore::CreateSchema() {
    // A second process on the same folder (the standalone sandbox beside the game) waits on the
    // busy handler rather than failing.
    Prepare("PRAGMA journal_mode=WAL").Step();
    Prepare("PRAGMA synchronous=NORMAL").Step();
    Prepare(
        "CREATE TABLE IF NOT EXISTS orders (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
        "order_no TEXT NOT NULL UNIQUE, app_order_id TEXT UNIQUE, service TEXT NOT NULL, "
        "channel TEXT NOT NULL, charge_id INTEGER NOT NULL, amount REAL NOT NULL, "
        "currency TEXT NOT NULL, status INTEGER NOT NULL, card_last4 TEXT NOT NULL, "
        "app_user_id INTEGER NOT NULL, created_at INTEGER NOT NULL, pay_at INTEGER NOT "
        "NULL, launch_data TEXT NOT NULL)")
        .Step();
    // A database of another shape (another table of this name) would fail every request.
    sqlite3_stmt* probe = nullptr;
    const std::string columns = std::string("SELECT seq, ") + kColumns + " FROM orders LIMIT 0";
    const bool fits = sqlite3_prepare_v2(db_, columns.c_str(), -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (!fits)
        throw WrongShape("Sandbox: the orders file holds a table of another shape");
}

OrderStore::Created OrderStore::Create(Order order, const std::string& numberPrefix,
                                       const LaunchAnswer& answer) {
    std::lock_guard lock(mutex_);
    // The look-up is inside the transaction, so a second process on the same file cannot slip
    // its order in between.
    Prepare("BEGIN IMMEDIATE").Step();
    try {
        if (!order.appOrderId.empty()) {
            if (auto existing = FindOne(db_, statements_, ByAppOrderId(), order.appOrderId)) {
                Prepare("COMMIT").Step();
                return {std::move(*existing), false};
            }
        }
        {
            Statement next = Prepare("SELECT COALESCE(MAX(seq), 0) + 1 FROM orders");
            next.Step();
            order.orderNo = numberPrefix + std::to_string(kFirstNumber + next.Int(0));
        }
        if (answer)
            order.launchData = answer(order);
        {
            Statement insert = Prepare(
                "INSERT INTO orders (order_no, app_order_id, service, channel, charge_id, "
                "amount, currency, status, card_last4, app_user_id, created_at, pay_at, "
                "launch_data) VALUES (?1, NULLIF(?2, ''), ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                "?11, ?12, ?13)");
            insert.Bind(1, order.orderNo).Bind(2, order.appOrderId).Bind(3, order.service);
            insert.Bind(4, order.channel).Bind(5, int64_t{order.chargeId}).Bind(6, order.amount);
            insert.Bind(7, order.currency).Bind(8, static_cast<int64_t>(order.state));
            insert.Bind(9, order.cardLast4).Bind(10, order.appUserId).Bind(11, order.createdAt);
            insert.Bind(12, order.payAt).Bind(13, order.launchData);
            insert.Step();
        }
        Prepare("COMMIT").Step();
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return {std::move(order), true};
}

std::optional<Order> OrderStore::FindOne(sqlite3* db, StatementCache& cache, const std::string& sql,
                                         const std::string& key) {
    Statement select = PrepareIn(db, cache, sql);
    select.Bind(1, key);
    if (!select.Step())
        return std::nullopt;
    Order o;
    o.orderNo = select.Text(0);
    o.appOrderId = select.Text(1);
    o.service = select.Text(2);
    o.channel = select.Text(3);
    o.chargeId = static_cast<int>(select.Int(4));
    o.amount = select.Real(5);
    o.currency = select.Text(6);
    o.state = static_cast<OrderState>(select.Int(7));
    o.cardLast4 = select.Text(8);
    o.appUserId = select.Int(9);
    o.createdAt = select.Int(10);
    o.payAt = select.Int(11);
    o.launchData = select.Text(12);
    return o;
}

std::optional<Order> OrderStore::FindByOrderNo(const std::string& orderNo) {
    return OnReader([&](Reader& reader) {
        return FindOne(reader.db, reader.statements, ByOrderNo(), orderNo);
    });
}

std::optional<Order> OrderStore::FindByAppOrderId(const std::string& appOrderId) {
    return OnReader([&](Reader& reader) {
        return FindOne(reader.db, reader.statements, ByAppOrderId(), appOrderId);
    });
}

bool OrderStore::Finish(const std::string& orderNo, OrderState state, int64_t at) {
    std::lock_guard lock(mutex_);
    // The states 0 and 1 are Creat and Paying, the same ones IsOpen accepts. Testing and changing
    // in one UPDATE means that of two competing calls only the first finds the order open; the
    // other changes no row and returns false.
    Statement update = Prepare(
        "UPDATE orders SET status = ?1, pay_at = ?2 WHERE order_no = ?3 AND status "
        "IN (0, 1)");
    // Only a successful payment records a time; for other outcomes pay_at is 0, which the order
    // query shows as empty.
    const int64_t payAt = state == OrderState::PaySuccess ? at : 0;
    update.Bind(1, static_cast<int64_t>(state)).Bind(2, payAt).Bind(3, orderNo);
    update.Step();
    return sqlite3_changes(db_) > 0;
}

std::vector<Order> OrderStore::All() {
    return OnReader([&](Reader& reader) {
        std::vector<Order> orders;
        std::vector<std::string> numbers;
        {
            Statement list =
                PrepareIn(reader.db, reader.statements, "SELECT order_no FROM orders ORDER BY seq");
            while (list.Step())
                numbers.push_back(list.Text(0));
        }
        for (const auto& number : numbers)
            if (auto order = FindOne(reader.db, reader.statements, ByOrderNo(), number))
                orders.push_back(std::move(*order));
        return orders;
    });
}

}  // namespace sandbox
