#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Deposit/Journal/PendingOrder.h"
#include "Deposit/Journal/ServiceAnswer.h"

namespace engine {
class Engine;
}

// The store of every order (the settings database's records, committed with the coin balance,
// untouched by a restarted game) and the pace at which open ones are asked about again. The
// order's owner (Purchase) writes it before any request of the order leaves and moves it along;
// Credit adds the pack once and refuses any later report. Orders left open by a crash or by
// leaving the game are asked about at start and on every return to the foreground, one at a
// time per service path, the most likely paid first. One per engine
// (engine.GetService<PendingOrderJournal>()): a relaunch or a second game in the process starts
// with no question out, no pace and no wiring of the one before; the orders stay in the store.
class PendingOrderJournal {
  public:
    using Clock = std::function<int64_t()>;  // unix seconds
    using Creditor = std::function<void(const Commodity&)>;
    using Reply = std::function<void(ConfirmAnswer)>;
    // Asks the order's service about it; must answer through the reply later or at once, and must
    // not show the waiting overlay.
    using Confirmer = std::function<void(const PendingOrder&, Reply)>;
    // Whether the order's owner has a request of it out now (a launch, the player's own
    // confirmation): the journal then leaves the order to that answer.
    using Busy = std::function<bool(const std::string& ref)>;

    static constexpr int64_t kFirstRetrySeconds = 5;
    static constexpr int64_t kLongestRetrySeconds = 600;
    static constexpr int64_t kStillPayingSeconds = 15;
    static constexpr int64_t kGiveUpSeconds = 7 * 24 * 3600;
    static constexpr const char* kRecordPrefix = "order/";

    // A journal outside any engine (a tool, a test of the journal alone).
    PendingOrderJournal();
    explicit PendingOrderJournal(engine::Engine&) : PendingOrderJournal() {}
    PendingOrderJournal(const PendingOrderJournal&) = delete;
    PendingOrderJournal& operator=(const PendingOrderJournal&) = delete;

    static PendingOrderJournal& Of(engine::Engine& engine);
    // The current engine's.
    static PendingOrderJournal& Instance();

    void SetClock(Clock clock) { clock_ = std::move(clock); }
    // Adds a paid pack to the player; by default the charge success callbacks.
    void SetCreditor(Creditor creditor) { creditor_ = std::move(creditor); }
    void SetConfirmer(const std::string& path, Confirmer confirmer);
    void SetBusy(Busy busy) { busy_ = std::move(busy); }
    // Tells the player about a pack credited by a later confirmation, and about an order whose
    // launch was never answered (logged when unset).
    void SetNotifier(std::function<void(const std::string&)> notify) {
        notify_ = std::move(notify);
    }

    // Writes a new order (state created unless given launched) and commits it at once, so it is
    // on disk before anything of it is sent; the ref is its app_order_id.
    void Open(PendingOrder order);
    // Adds what the service or the checkout told about the order (its order_id / order_no, the
    // address the checkout ended at) and moves it on; empty values leave what is known.
    void Update(const std::string& ref, const std::string& state, const std::string& orderId = "",
                const std::string& orderNo = "", const std::string& endUrl = "");
    // Credits the pack and marks the order credited in one commit. False, with nothing credited,
    // when the order is unknown or already credited.
    bool Credit(const std::string& ref);
    // For a flow that learns of a payment: credits the order that any of its references names
    // or, for an order the journal never saw, records it as credited with the pack given, so a
    // later report of it is refused too.
    bool CreditPaid(const std::string& reference, const std::string& path, const Commodity& pack);
    // Closes an order as failed or cancelled; a credited one stays credited.
    void Close(const std::string& ref, const std::string& state);
    // What the player is told of an order whose launch was never answered.
    static std::string UnansweredText(const std::string& ref);
    // What the order's service answered to a question the journal did not send (the player's
    // own confirmation): the next question is paced from it, as for one of its own.
    void Heard(const std::string& ref, ConfirmAnswer answer) { OnAnswer(ref, answer); }
    // Tells the player through the notifier.
    void Tell(const std::string& text);

    // By its ref, or else by its order_id or order_no.
    std::optional<PendingOrder> Find(const std::string& reference) const;
    std::vector<PendingOrder> Orders() const;

    // At start and on each return to the foreground: every open order is due at once.
    void Reconfirm();
    // Asks the services about the open orders whose pause has run out; call it every frame (it
    // looks at the journal at most once a second).
    void Tick();
    // The pause before the next try after this many unreachable ones in a row.
    static int64_t RetryPause(int attempts);

  private:
    void Store(const PendingOrder& order);
    void Pay(const Commodity& pack);
    // Whether a pack credited now reaches the player's balance.
    bool CanPay() const;
    void AskAgainOnceThePackCanBeTaken();
    // False when the order has nothing the service knows it by; it is then named to the player.
    bool CanAsk(const PendingOrder& order);
    bool Due(const PendingOrder& order, int64_t now);
    void Ask(const PendingOrder& order);
    void OnAnswer(const std::string& ref, ConfirmAnswer answer);
    int64_t Now() const;

    Clock clock_;
    Creditor creditor_;
    Busy busy_;
    std::function<void(const std::string&)> notify_;
    std::unordered_map<std::string, Confirmer> confirmers_;
    std::unordered_map<std::string, int64_t> nextTry_;     // ref -> unix seconds
    std::unordered_map<std::string, std::string> asking_;  // ref -> its path, question out
    std::unordered_set<std::string> named_;                // unanswered launches named in this run
    std::unordered_set<std::string> awaitingPayer_;        // paid, but nobody took the pack yet
    std::optional<int64_t> lastTick_;
    // Held by the replies handed to confirmers: one that comes after the journal is gone (its
    // engine ended with the question out) is dropped.
    std::shared_ptr<int> alive_;
};
