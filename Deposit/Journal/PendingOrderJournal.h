#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Deposit/Journal/PendingOrder.h"

// What a service says when an open order is confirmed again.
enum class ConfirmAnswer { Paid, Failed, Cancelled, StillPaying, Unreachable };

// Every order a purchase flow creates, kept in the settings database's records (committed with
// the coin balance, untouched by a restarted game). The flows write an order before its checkout
// opens and move it along; every path that learns an order is paid credits it through Credit,
// which adds the pack once and refuses any later report. Orders left open by a crash or by
// leaving the game are confirmed again at start and on every return to the foreground.
class PendingOrderJournal {
  public:
    using Clock = std::function<int64_t()>;  // unix seconds
    using Creditor = std::function<void(const Commodity&)>;
    using Reply = std::function<void(ConfirmAnswer)>;
    // Asks the order's service about it; must answer through the reply later or at once, and must
    // not show the waiting overlay.
    using Confirmer = std::function<void(const PendingOrder&, Reply)>;

    static constexpr int64_t kFirstRetrySeconds = 5;
    static constexpr int64_t kLongestRetrySeconds = 600;
    static constexpr int64_t kStillPayingSeconds = 15;
    static constexpr int64_t kGiveUpSeconds = 7 * 24 * 3600;
    // A question with no answer after this long counts as unreachable: some transports end an
    // exchange without a word (a swallowed code, a path already in flight).
    static constexpr int64_t kAnswerWaitSeconds = 600;
    // An order its purchase flow has touched this recently is left to that flow: a quiet
    // question on the same path would make the transport drop the flow's own confirmation.
    static constexpr int64_t kFlowOwnsSeconds = 300;
    static constexpr const char* kRecordPrefix = "order/";

    static PendingOrderJournal& Instance();

    void SetClock(Clock clock) { clock_ = std::move(clock); }
    // Adds a paid pack to the player; by default the charge success callbacks.
    void SetCreditor(Creditor creditor) { creditor_ = std::move(creditor); }
    void SetConfirmer(const std::string& path, Confirmer confirmer);
    // Tells the player about a pack credited by a later confirmation (logged when unset).
    void SetNotifier(std::function<void(const std::string&)> notify) {
        notify_ = std::move(notify);
    }

    // Writes a new order (state created) and commits it at once; the ref is its app_order_id.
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

    // By its ref, or else by its order_id or order_no.
    std::optional<PendingOrder> Find(const std::string& reference) const;
    std::vector<PendingOrder> Orders() const;

    // For a new launch: the questions still out went with the engine that carried them.
    void Reset();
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
    void Ask(const PendingOrder& order);
    void OnAnswer(const std::string& ref, ConfirmAnswer answer);
    // Whether the order's last question may still be answered; a stale one is given up.
    bool Awaiting(const std::string& ref, int64_t now);
    bool InFlow(const std::string& ref, int64_t now) const;
    int64_t Now() const;

    Clock clock_;
    Creditor creditor_;
    std::function<void(const std::string&)> notify_;
    std::unordered_map<std::string, Confirmer> confirmers_;
    std::unordered_map<std::string, int64_t> nextTry_;      // ref -> unix seconds
    std::unordered_map<std::string, int64_t> asking_;       // ref -> unix seconds of the question
    std::unordered_map<std::string, int64_t> flowTouched_;  // ref -> unix seconds, this launch
    std::optional<int64_t> lastTick_;
};
