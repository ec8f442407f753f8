#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Sandbox/OrderState.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sandbox {

// One order of either service. Card orders keep the last four digits only.
struct Order {
    std::string orderNo;
    std::string appOrderId;
    std::string service;  // "backend" or "paycenter"
    std::string channel;
    int chargeId = 0;
    double amount = 0;
    std::string currency;
    OrderState state = OrderState::Creat;
    std::string cardLast4;
    int64_t appUserId = 0;
    int64_t createdAt = 0;
    int64_t payAt = 0;
    // The data record of the launch answer, so a repeated launch gets the same answer.
    std::string launchData;
};

// The orders in one SQLite file. Every statement is prepared with bound values. Writes are
// serialised on one connection; reads run side by side, each on a read connection of its own
// that the server's threads take turns with (WAL lets readers run beside the writer).
class OrderStore {
  public:
    // A file that is no usable orders database is set aside with a logged error and a fresh one
    // is started; a folder that cannot be written throws std::runtime_error naming it.
    explicit OrderStore(const std::filesystem::path& file);
    ~OrderStore();
    OrderStore(const OrderStore&) = delete;
    OrderStore& operator=(const OrderStore&) = delete;

    struct Created {
        Order order;
        bool isNew = false;
    };
    // Builds what a new order keeps as its launch answer, once its number is drawn; it may also
    // settle the order's state. It must not call the store.
    using LaunchAnswer = std::function<std::string(Order&)>;
    // Stores the order under a fresh number made of the prefix and digits, with its launch
    // answer, in one transaction. When an order with the same non-empty app order id exists
    // already, that one is returned instead, so concurrent creates all get the one order.
    Created Create(Order order, const std::string& numberPrefix, const LaunchAnswer& answer = {});

    std::optional<Order> FindByOrderNo(const std::string& orderNo);
    std::optional<Order> FindByAppOrderId(const std::string& appOrderId);
    // Moves an open order to the new state; false when the order is unknown or already ended.
    bool Finish(const std::string& orderNo, OrderState state, int64_t at);
    std::vector<Order> All();

  private:
    class Statement;
    struct Reader;
    using StatementCache = std::unordered_map<std::string, sqlite3_stmt*>;
    static Statement PrepareIn(sqlite3* db, StatementCache& cache, const std::string& sql);
    static std::optional<Order> FindOne(sqlite3* db, StatementCache& cache, const std::string& sql,
                                        const std::string& key);
    void Open(const std::filesystem::path& file);
    void CreateSchema();
    Statement Prepare(const std::string& sql);
    void FinalizeStatements();
    // Runs the read on an idle read connection, opening one when none is idle.
    template <class Read>
    auto OnReader(Read&& read);

    std::filesystem::path file_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    StatementCache statements_;
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<Reader>> idleReaders_;
};

}  // namespace sandbox
