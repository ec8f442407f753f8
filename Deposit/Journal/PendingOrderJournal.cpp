#include "Deposit/Journal/PendingOrderJournal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Net/Config/FunctionDefine.h"

namespace {

std::string RecordKey(const std::string& ref) {
    return std::string(PendingOrderJournal::kRecordPrefix) + ref;
}

// An entry that does not parse is logged and treated as absent, so one damaged record cannot keep
// Orders from returning the rest.
std::optional<PendingOrder> Decode(const std::string& key, const std::string& text) {
    try {
        return JsonHelper::ToObject<PendingOrder>(text);
    } catch (const std::exception& e) {
        engine::Log::Warning("order journal: unreadable entry \"" + key + "\": " + e.what());
        return std::nullopt;
    }
}

std::string CoinsText(const Commodity& pack) {
    return std::to_string(pack.posision);
}

}  // namespace

PendingOrderJournal::PendingOrderJournal() : alive_(std::make_shared<int>(0)) {}

PendingOrderJournal& PendingOrderJournal::Of(engine::Engine& engine) {
    return engine.GetService<PendingOrderJournal>();
}

PendingOrderJournal& PendingOrderJournal::Instance() {
    return Of(engine::Engine::Current());
}

int64_t PendingOrderJournal::Now() const {
    if (clock_)
        return clock_();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void PendingOrderJournal::SetConfirmer(const std::string& path, Confirmer confirmer) {
    confirmers_.insert_or_assign(path, std::move(confirmer));
}

void PendingOrderJournal::Store(const PendingOrder& order) {
    engine::Settings::SetRecord(RecordKey(order.ref), JsonHelper::ToJson(order));
}

void PendingOrderJournal::Open(PendingOrder order) {
    if (order.ref.empty())
        order.ref = order.app_order_id;
    if (Find(order.ref)) {
        engine::Log::Warning("order journal: order " + order.ref + " is already open");
        return;
    }
    if (order.state != order_state::kLaunched)
        order.state = order_state::kCreated;
    order.created_at = Now();
    Store(order);
    // On disk before its first request leaves: a card may be charged from then on, and a game
    // killed a moment later must still find the order.
    engine::Settings::SaveAndWait();
}

void PendingOrderJournal::Update(const std::string& ref, const std::string& state,
                                 const std::string& orderId, const std::string& orderNo,
                                 const std::string& endUrl) {
    std::optional<PendingOrder> order = Find(ref);
    if (!order || order->IsFinal())
        return;
    order->state = state;
    if (!orderId.empty())
        order->order_id = orderId;
    if (!orderNo.empty())
        order->order_no = orderNo;
    if (!endUrl.empty())
        order->end_url = endUrl;
    Store(*order);
    engine::Settings::Save();
}

bool PendingOrderJournal::Credit(const std::string& ref) {
    std::optional<PendingOrder> order = Find(ref);
    if (!order || order->state == order_state::kCredited)
        return false;
    const std::string key = order->ref;
    // Early in a start the board may not listen for charges yet: a mark without the coins would
    // lose the pack for good, so the order stays open and is asked again shortly.
    if (!CanPay()) {
        engine::Log::Warning("order journal: nobody takes the pack of order " + key +
                             " yet; asked again once the board listens");
        nextTry_[key] = Now() + kFirstRetrySeconds;
        awaitingPayer_.insert(key);
        return false;
    }
    // The coins and the mark are changed in the same frame and saved at once: one transaction.
    Pay(order->pack);
    order->state = order_state::kCredited;
    Store(*order);
    engine::Settings::Save();
    nextTry_.erase(key);
    return true;
}

bool PendingOrderJournal::CanPay() const {
    if (creditor_)
        return true;
    return FunctionDefine::Instance &&
           !FunctionDefine::Instance->chargeSuccessCallBackParams1.Empty();
}

void PendingOrderJournal::Pay(const Commodity& pack) {
    if (creditor_)
        creditor_(pack);
    else if (FunctionDefine::Instance)
        FunctionDefine::Instance->OnChargeSucc(pack);
}

bool PendingOrderJournal::CreditPaid(const std::string& reference, const std::string& path,
                                     const Commodity& pack) {
    if (reference.empty()) {
        // Nothing to hold it by: credited as reported, as it would be without a journal.
        engine::Log::Warning("order journal: a payment without an order reference");
        Pay(pack);
        return true;
    }
    // Credit needs a record to mark. Stored as confirming, the order also stays open for Tick if
    // nobody can take the pack yet.
    if (!Find(reference)) {
        PendingOrder order;
        order.ref = reference;
        order.path = path;
        order.pack = pack;
        order.state = order_state::kConfirming;
        order.created_at = Now();
        Store(order);
    }
    return Credit(reference);
}

void PendingOrderJournal::Close(const std::string& ref, const std::string& state) {
    std::optional<PendingOrder> order = Find(ref);
    if (!order || order->IsFinal())
        return;
    order->state = state;
    Store(*order);
    engine::Settings::Save();
    nextTry_.erase(order->ref);
}

std::optional<PendingOrder> PendingOrderJournal::Find(const std::string& reference) const {
    // An empty reference would otherwise match the first order whose order_id or order_no is still
    // blank.
    if (reference.empty())
        return std::nullopt;
    const std::string key = RecordKey(reference);
    if (std::optional<std::string> text = engine::Settings::GetRecord(key))
        return Decode(key, *text);
    for (PendingOrder& order : Orders())
        if (order.order_id == reference || order.order_no == reference)
            return std::move(order);
    return std::nullopt;
}

std::vector<PendingOrder> PendingOrderJournal::Orders() const {
    std::vector<PendingOrder> orders;
    const std::string prefix = kRecordPrefix;
    for (const auto& [key, text] : engine::Settings::Records())
        if (key.starts_with(prefix))
            if (std::optional<PendingOrder> order = Decode(key, text))
                orders.push_back(std::move(*order));
    return orders;
}

// Doubles from 5 seconds with each failure and stops at the cap: attempts 1, 2 and 3 give 5, 10
// and 20, attempt 7 gives 320, and attempt 8 reaches 640, cut to 600. The loop ends once the cap
// is passed, so a large count cannot overflow.
int64_t PendingOrderJournal::RetryPause(int attempts) {
    int64_t pause = kFirstRetrySeconds;
    for (int i = 1; i < attempts && pause < kLongestRetrySeconds; ++i)
        pause *= 2;
    return std::min(pause, kLongestRetrySeconds);
}

// A paid answer that came before the board listened for charges (it can come back before the
// first frame has started the board) is asked again in the first frame it listens.
void PendingOrderJournal::AskAgainOnceThePackCanBeTaken() {
    if (awaitingPayer_.empty() || !CanPay())
        return;
    for (const std::string& ref : awaitingPayer_)
        nextTry_.erase(ref);
    awaitingPayer_.clear();
    lastTick_.reset();
}

void PendingOrderJournal::Reconfirm() {
    nextTry_.clear();
    // Without this, a Tick already run in the same second would make the call below return at
    // once.
    lastTick_.reset();
    Tick();
}

namespace {

// The order most likely paid first: a payer who reached the end of a checkout before one who
// only opened it, before a launch; among equals the newest, so that old abandoned pages cannot
// keep a fresh payment waiting.
int Likelihood(const PendingOrder& order) {
    if (order.state == order_state::kConfirming)
        return 3;
    if (order.state == order_state::kCheckout)
        return 2;
    return 1;
}

bool AskedFirst(const PendingOrder& a, const PendingOrder& b) {
    if (Likelihood(a) != Likelihood(b))
        return Likelihood(a) > Likelihood(b);
    if (a.created_at != b.created_at)
        return a.created_at > b.created_at;
    return a.ref < b.ref;
}

}  // namespace

std::string PendingOrderJournal::UnansweredText(const std::string& ref) {
    const std::string email = FunctionDefine::Instance ? FunctionDefine::Instance->serverEmail : "";
    return "We could not confirm your payment. Order reference: " + ref +
           ". If you were charged, contact support" + (email.empty() ? "" : " at " + email) +
           " with this reference.";
}

void PendingOrderJournal::Tell(const std::string& text) {
    notify_ ? notify_(text) : engine::Log::Info(text);
}

bool PendingOrderJournal::CanAsk(const PendingOrder& order) {
    if (!order.ServiceRef().empty())
        return true;
    if (order.state != order_state::kUnanswered) {
        PendingOrder named = order;
        named.state = order_state::kUnanswered;
        Store(named);
        engine::Settings::Save();
    }
    if (named_.insert(order.ref).second)
        Tell(UnansweredText(order.ref));
    return false;
}

bool PendingOrderJournal::Due(const PendingOrder& order, int64_t now) {
    if (order.IsFinal() || asking_.contains(order.ref) || (busy_ && busy_(order.ref)))
        return false;
    if (now - order.created_at > kGiveUpSeconds) {
        engine::Log::Warning("order journal: order " + order.ref +
                             " still unconfirmed after 7 days; closed as failed");
        Close(order.ref, order_state::kFailed);
        return false;
    }
    if (!CanAsk(order))
        return false;
    const auto due = nextTry_.find(order.ref);
    return due == nextTry_.end() || due->second <= now;
}

void PendingOrderJournal::Tick() {
    AskAgainOnceThePackCanBeTaken();
    const int64_t now = Now();
    if (lastTick_ == now)
        return;
    lastTick_ = now;
    std::vector<PendingOrder> orders = Orders();
    std::sort(orders.begin(), orders.end(), AskedFirst);
    // One question at a time on each path: the transports drop a second one on a path in
    // flight, and a queue of them would let old orders hold up a fresh payment.
    std::unordered_set<std::string> pathsBusy;
    for (const auto& [ref, path] : asking_)
        pathsBusy.insert(path);
    for (const PendingOrder& order : orders) {
        if (!Due(order, now) || pathsBusy.contains(order.path))
            continue;
        pathsBusy.insert(order.path);
        Ask(order);
    }
}

void PendingOrderJournal::Ask(const PendingOrder& order) {
    const auto confirmer = confirmers_.find(order.path);
    if (confirmer == confirmers_.end() || !confirmer->second)
        return;
    asking_[order.ref] = order.path;
    const std::string ref = order.ref;
    confirmer->second(order, [this, alive = std::weak_ptr<int>(alive_), ref](ConfirmAnswer answer) {
        if (!alive.expired())
            OnAnswer(ref, answer);
    });
}

void PendingOrderJournal::OnAnswer(const std::string& ref, ConfirmAnswer answer) {
    asking_.erase(ref);
    // The path is free again: the next order on it is asked in the next frame, not a second on.
    lastTick_.reset();
    std::optional<PendingOrder> order = Find(ref);
    if (!order || order->IsFinal())
        return;
    switch (answer) {
        case ConfirmAnswer::Paid:
            if (Credit(ref))
                Tell("Purchase completed: " + CoinsText(order->pack) + " coins added");
            return;
        case ConfirmAnswer::Failed:
            Close(ref, order_state::kFailed);
            return;
        case ConfirmAnswer::Cancelled:
            Close(ref, order_state::kCancelled);
            return;
        case ConfirmAnswer::StillPaying:
            nextTry_[ref] = Now() + kStillPayingSeconds;
            return;
        case ConfirmAnswer::NoAnswer:
            // Nothing was learnt of the service: asked again soon, and not counted against it.
            nextTry_[ref] = Now() + kFirstRetrySeconds;
            return;
        case ConfirmAnswer::Unreachable:
            order->attempts += 1;
            Store(*order);
            nextTry_[ref] = Now() + RetryPause(order->attempts);
            return;
    }
}
