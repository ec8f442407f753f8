#include "Deposit/Journal/Purchase.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Net/Api/ApiHttpManager.h"
#include "Net/Api/ChargeRequests.h"
#include "Net/Api/ChargeResponses.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/PayCenter/LaunchCashAppRequest.h"
#include "Net/PayCenter/LaunchCreditCardRequest.h"
#include "Net/PayCenter/LaunchPaypalRequest.h"
#include "Net/PayCenter/PayCenterHttpManager.h"
#include "Net/PayCenter/QueryOrderRequest.h"
#include "Util/DebugLog.h"
#include "Util/HelperFuncs.h"

namespace {

constexpr const char* kChecking = "Checking your payment…";
constexpr const char* kCancelled = "Payment cancelled";
constexpr const char* kNotThrough = "Your payment did not go through.";
constexpr const char* kChannelCard = "credit_card";
constexpr const char* kChannelPaypal = "paypal";
constexpr const char* kPanelWait = "DepositInfoUI";
constexpr const char* kCardWait = "CreditCardUI";

struct StateName {
    PurchaseState state;
    const char* wire;
};

constexpr std::array<StateName, 8> kStateNames = {{
    {PurchaseState::Created, order_state::kCreated},
    {PurchaseState::Launched, order_state::kLaunched},
    {PurchaseState::LaunchUnanswered, order_state::kUnanswered},
    {PurchaseState::Checkout, order_state::kCheckout},
    {PurchaseState::Confirming, order_state::kConfirming},
    {PurchaseState::Credited, order_state::kCredited},
    {PurchaseState::Failed, order_state::kFailed},
    {PurchaseState::Cancelled, order_state::kCancelled},
}};

PendingOrderJournal& Journal() {
    return PendingOrderJournal::Instance();
}

void ChargeFailed(const Commodity& pack, const std::string& reason) {
    if (FunctionDefine::Instance)
        FunctionDefine::Instance->OnChargeFailed(pack, -1, reason, true);
}

std::string CreditedText(const Commodity& pack) {
    return "Purchase completed: " + std::to_string(pack.posision) + " coins added";
}

// The service's own sentence when it gave one that is meant for a player.
std::string RefusalText(const std::string& reason) {
    if (reason.empty() || reason.find(PayCenterResponse::HttpFailureMarker) != std::string::npos)
        return kNotThrough;
    return reason;
}

}  // namespace

const char* WireName(PurchaseState state) {
    for (const StateName& name : kStateNames)
        if (name.state == state)
            return name.wire;
    return order_state::kCreated;
}

PurchaseState StateFromWire(const std::string& state) {
    for (const StateName& name : kStateNames)
        if (state == name.wire)
            return name.state;
    return PurchaseState::Created;
}

Purchase::Purchase(PendingOrder record)
    : record_(std::move(record)), state_(StateFromWire(record_.state)) {}

bool Purchase::IsFinal() const {
    return state_ == PurchaseState::Credited || state_ == PurchaseState::Failed ||
           state_ == PurchaseState::Cancelled;
}

bool Purchase::OutcomeUnknown() const {
    return state_ == PurchaseState::Launched || state_ == PurchaseState::LaunchUnanswered ||
           state_ == PurchaseState::Confirming;
}

void Purchase::Store() {
    record_.state = WireName(state_);
    if (!Journal().Find(record_.ref)) {
        Journal().Open(record_);
        return;
    }
    Journal().Update(record_.ref, record_.state, record_.order_id, record_.order_no,
                     record_.end_url);
}

void Purchase::ToLaunched() {
    state_ = PurchaseState::Launched;
    record_.state = WireName(state_);
    // Committed before the request leaves: from then on the service may hold the order.
    if (Journal().Find(record_.ref))
        Journal().Update(record_.ref, record_.state);
    else
        Journal().Open(record_);
    engine::Settings::SaveAndWait();
}

void Purchase::ToUnanswered() {
    state_ = PurchaseState::LaunchUnanswered;
    Store();
}

void Purchase::ToCheckout(const std::string& orderId, const std::string& orderNo) {
    state_ = PurchaseState::Checkout;
    if (!orderId.empty())
        record_.order_id = orderId;
    if (!orderNo.empty())
        record_.order_no = orderNo;
    Store();
    engine::Settings::SaveAndWait();
}

void Purchase::ToConfirming(const std::string& endUrl) {
    state_ = PurchaseState::Confirming;
    // Kept so that a later confirmation, after a crash, sends the backend the same address.
    if (!endUrl.empty())
        record_.end_url = endUrl;
    Store();
}

// A final order has left the browser whoever learnt its end: the journal may hear of a browser
// payment before the player comes back to the game.
void Purchase::ToCredited() {
    state_ = PurchaseState::Credited;
    inBrowser_ = false;
    record_.state = WireName(state_);
}

void Purchase::ToFailed(const std::string& reason) {
    state_ = PurchaseState::Failed;
    inBrowser_ = false;
    record_.state = WireName(state_);
    Journal().Close(record_.ref, record_.state);
    DebugLog::Log(std::string(DebugLog::HttpError) + "Purchase " + record_.ref +
                  " failed: " + reason + std::string(DebugLog::End));
}

void Purchase::ToCancelled() {
    state_ = PurchaseState::Cancelled;
    inBrowser_ = false;
    record_.state = WireName(state_);
    Journal().Close(record_.ref, record_.state);
}

void Purchase::Tell(PurchaseNews::Kind kind, const std::string& text) {
    if (!text.empty())
        Journal().Tell(text);
    Purchases::Instance().Tell(*this, PurchaseNews{kind, text});
}

void Purchase::Launch(const CardDetails* card) {
    if (launching_ || IsFinal())
        return;
    ToLaunched();
    launching_ = true;
    if (record_.path == order_path::kGameBackend)
        LaunchOnGameBackend();
    else
        LaunchOnPayCenter(card);
}

void Purchase::OnLaunchUnanswered() {
    launching_ = false;
    ToUnanswered();
    Tell(PurchaseNews::Kind::Unanswered, PendingOrderJournal::UnansweredText(record_.ref));
}

void Purchase::LaunchRefused(const std::string& reason) {
    launching_ = false;
    ToFailed(reason);
    Tell(PurchaseNews::Kind::Failed, RefusalText(reason));
    ChargeFailed(record_.pack, reason);
}

void Purchase::LaunchOnGameBackend() {
    auto weak = Weak();
    auto request = std::make_shared<ChargeCreateRequest>("", record_.channel, record_.pack.id,
                                                         [weak](const Response& response) {
                                                             if (auto self = weak.lock())
                                                                 self->OnCreated(response);
                                                         });
    request->waitName = kPanelWait;
    request->OnNoAnswer = [weak] {
        if (auto self = weak.lock())
            self->OnLaunchUnanswered();
    };
    Purchases::Instance().Send(
        request->api, false, true, [request] { request->Post(); },
        [weak] {
            if (auto self = weak.lock())
                self->OnLaunchUnanswered();
        });
}

// A reply without the page or its end markers could never finish a checkout: it fails here
// rather than open a page that cannot end.
void Purchase::OnCreated(const Response& response) {
    if (response.code < 0)
        return OnLaunchUnanswered();
    launching_ = false;
    const auto* created = dynamic_cast<const ChargeCreateResponse*>(&response);
    if (response.code != 0 || !created || created->IsInRisk() || created->data.url.empty() ||
        created->data.order_id.empty() || created->data.monitor.sub_string.empty()) {
        // The backend's error texts are for its developers; the player reads a plain sentence.
        if (response.code != 0)
            DebugLog::LogWarning("Purchase: the create was refused: " + response.error);
        return LaunchRefused("");
    }
    ToCheckout(created->data.order_id, "");
    page_ = {};
    page_.deposite_type = record_.channel;
    page_.order_id = created->data.order_id;
    page_.url = created->data.url;
    page_.charge_id = created->data.charge_id;
    page_.sub_string = created->data.monitor.sub_string;
    Tell(PurchaseNews::Kind::Checkout);
}

void Purchase::LaunchOnPayCenter(const CardDetails* card) {
    auto weak = Weak();
    const bool isCard = card != nullptr;
    auto onResult = [weak, isCard](const std::string& text) {
        if (auto self = weak.lock())
            isCard ? self->OnCardLaunched(text) : self->OnLaunched(text);
    };
    std::shared_ptr<PayCenterRequest> request;
    if (isCard)
        request = std::make_shared<LaunchCreditCardRequest>(onResult);
    else if (record_.channel == kChannelPaypal)
        request = std::make_shared<LaunchPaypalRequest>(onResult);
    else
        request = std::make_shared<LaunchCashAppRequest>(onResult);
    request->SetWaitName(isCard ? kCardWait : kPanelWait);
    request->AddParam("app_order_id", record_.app_order_id);
    request->AddParam("amount", record_.pack.amount);
    request->AddParam("callback_url", isCard ? card->callbackUrl : std::string("http://"));
    request->AddParam("currency", std::string("USD"));
    if (isCard) {
        // The card travels only in this body, which the transport masks in its logs.
        request->AddParam("country", std::string("US"));
        request->AddParam("card_number", card->number);
        request->AddParam("cvc", card->cvc);
        request->AddParam("year", card->year);
        request->AddParam("month", card->month);
        request->AddParam("first_name", card->firstName);
        request->AddParam("last_name", card->lastName);
        request->AddParam("email", card->email);
        request->AddParam("white_list", std::string());
    }
    request->OnNoAnswer = [weak] {
        if (auto self = weak.lock())
            self->OnLaunchUnanswered();
    };
    Purchases::Instance().Send(
        request->api, true, true, [request] { request->Post(); },
        [weak] {
            if (auto self = weak.lock())
                self->OnLaunchUnanswered();
        });
}

void Purchase::OnLaunched(const std::string& text) {
    launching_ = false;
    const bool paypal = record_.channel == kChannelPaypal;
    const std::string flow = paypal ? "LaunchPaypalCharge_PayC" : "LaunchCashAppCharge_PayC";
    // Both launches answer the same record; PayPal's names it.
    const auto launch = PayCenterResponse::TryToObject<LaunchPaypalResponse>(text, "Purchase");
    if (!launch)
        return LaunchRefused("");
    if (launch->IsFailed()) {
        DebugLog::Log(std::string(DebugLog::HttpError) + flow +
                      ": status=" + std::to_string(launch->Status()) + " " + launch->ErrorString() +
                      std::string(DebugLog::End));
        return LaunchRefused(launch->error ? launch->error->error_msg : "");
    }
    DebugLog::Log(std::string(DebugLog::Deposit) + flow + ".order_no => " + launch->data.order_no +
                  std::string(DebugLog::End));
    if (launch->data.order_no.empty())
        return LaunchRefused("");
    ToCheckout("", launch->data.order_no);
    const auto& data = launch->data;
    if (data.step == "complete")
        return Confirm(1, "", "", kPanelWait);
    if (data.step != "webview") {
        DebugLog::LogError((paypal ? "paypal 充值不应该出现的步骤 payc_response.data.step = "
                                   : "cashapp 充值不应该出现的步骤 payc_response.data.step = ") +
                           data.step);
        return;
    }
    if (data.url.empty() || data.monitor.sub_string.empty())
        return LaunchRefused("");
    page_ = {};
    page_.order_no = data.order_no;
    page_.order_id = record_.app_order_id;
    page_.url = data.url;
    page_.charge_id = record_.pack.id;
    page_.sub_string = data.monitor.sub_string;
    page_.deposite_type = record_.channel;
    page_.currency = "USD";
    Tell(PurchaseNews::Kind::Checkout);
}

void Purchase::OnCardLaunched(const std::string& text) {
    launching_ = false;
    const auto answer = PayCenterResponse::TryToObject<LaunchCreditCardResponse>(text, "Purchase");
    if (!answer)
        return OnLaunchUnanswered();
    const LaunchCreditCardResponse& launch = *answer;
    if (launch.IsFailed()) {
        DebugLog::Log(std::string(DebugLog::HttpError) +
                      "OnConfirm_PayC: status=" + std::to_string(launch.Status()) + " " +
                      launch.ErrorString() + std::string(DebugLog::End));
        launchReason_ = launch.error ? launch.error->error_msg : "";
        // A refusal that still names the order is asked about: the order says what became of it.
        if (launch.data.order_no.empty())
            return LaunchRefused(launchReason_);
        ToCheckout("", launch.data.order_no);
        return Confirm(1, "", "", kCardWait);
    }
    DebugLog::Log(std::string(DebugLog::Deposit) + "OnConfirm_PayC.order_no => " +
                  launch.data.order_no + std::string(DebugLog::End));
    if (launch.data.order_no.empty())
        return OnLaunchUnanswered();
    ToCheckout("", launch.data.order_no);
    page_ = {};
    page_.order_no = launch.data.order_no;
    page_.order_id = record_.app_order_id;
    page_.url = launch.data.url;
    page_.charge_id = record_.pack.id;
    page_.sub_string = launch.data.monitor.sub_string;
    page_.deposite_type = kChannelCard;
    page_.currency = "USD";
    try {
        page_.javascripts = launch.data.HelperToJavaScript();
    } catch (const std::exception& e) {
        DebugLog::LogError(std::string("Purchase: the page scripts do not decipher: ") + e.what());
        page_.url.clear();
    }
    launchReason_ = launch.data.step;
    GoOnByCardStep();
}

// The order stays open in the journal whatever the step: only the pay center's own answer about
// it closes it.
void Purchase::GoOnByCardStep() {
    const std::string step = launchReason_;
    launchReason_.clear();
    if (step == "complete")
        return Confirm(1, "", "", kCardWait);
    if (step == "wait_form") {
        Tell(PurchaseNews::Kind::Failed, "This card needs a form the game cannot show.");
        ChargeFailed(record_.pack, "wait_form");
        return;
    }
    if (step == "browser") {
        inBrowser_ = true;
        Tell(PurchaseNews::Kind::Browser);
        return;
    }
    if (step != "webview")
        return;
    if (page_.url.empty() || !page_.sub_string || page_.sub_string->empty()) {
        Tell(PurchaseNews::Kind::Failed, kNotThrough);
        ChargeFailed(record_.pack, "no checkout page");
        return;
    }
    Tell(PurchaseNews::Kind::Checkout);
}

void Purchase::OnFocus() {
    if (!inBrowser_ || state_ != PurchaseState::Checkout)
        return;
    inBrowser_ = false;
    Confirm(1, "", "", kCardWait);
}

void Purchase::Confirm(int payStatus, const std::string& endUrl, const std::string& urlParams,
                       const std::string& waitName) {
    if (IsFinal() || playerAsking_ || record_.ServiceRef().empty())
        return;
    inBrowser_ = false;
    playerAsking_ = true;
    ToConfirming(endUrl);
    Tell(PurchaseNews::Kind::Confirming, kChecking);
    auto weak = Weak();
    SendConfirmation(payStatus, endUrl, urlParams, waitName, true,
                     [weak](const ServiceAnswer& answer) {
                         if (auto self = weak.lock()) {
                             self->playerAsking_ = false;
                             self->Apply(answer, true);
                             Journal().Heard(self->Ref(), answer.verdict);
                         }
                     });
}

void Purchase::Ask(PendingOrderJournal::Reply reply) {
    if (quietAsking_ || playerAsking_) {
        reply(ConfirmAnswer::NoAnswer);
        return;
    }
    quietAsking_ = true;
    auto weak = Weak();
    SendConfirmation(-1, "", "", "", false, [weak, reply](const ServiceAnswer& answer) {
        if (auto self = weak.lock()) {
            self->quietAsking_ = false;
            self->Apply(answer, false);
        }
        reply(answer.verdict);
    });
}

// The confirmation goes to the order's own service, whichever the deployment's default: a card
// order lives on the pay center even when the game backend serves the other channels.
void Purchase::SendConfirmation(int payStatus, const std::string& endUrl,
                                const std::string& urlParams, const std::string& waitName,
                                bool first, std::function<void(const ServiceAnswer&)> done) {
    auto shared = std::make_shared<std::function<void(const ServiceAnswer&)>>(std::move(done));
    auto noAnswer = [shared] { (*shared)(ServiceAnswer{ConfirmAnswer::NoAnswer, ""}); };
    if (record_.path == order_path::kPayCenter) {
        auto request = std::make_shared<QueryOrderRequest>(
            record_.order_no,
            [shared](const std::string& text) { (*shared)(service_answer::FromQuery(text)); });
        if (!waitName.empty())
            request->SetWaitName(waitName);
        if (payStatus >= 0)
            request->AddParam("pay_status", payStatus);
        request->OnNoAnswer = noAnswer;
        Purchases::Instance().Send(
            request->api, true, first, [request] { request->Get(); }, noAnswer);
        return;
    }
    auto request = std::make_shared<ChargeWebviewCommitRequest>(
        record_.order_id, endUrl.empty() ? record_.end_url : endUrl, urlParams,
        [shared](const Response& response) { (*shared)(service_answer::FromCommit(response)); });
    request->waitName = waitName;
    // A quiet question makes one attempt: the journal paces its own retries.
    if (!first)
        request->repeat = 1;
    request->OnNoAnswer = noAnswer;
    Purchases::Instance().Send(
        request->api, false, first, [request] { request->Post(); }, noAnswer);
}

// What every answer about the order does, whoever asked. A quiet question tells the player only
// of coins; the player's own confirmation hears every outcome, and never "failed" for an order
// whose outcome is not known. A quiet answer that comes while the player's confirmation waits
// for the path is the player's answer: it closes the order, so the confirmation's own answer
// finds it final and would say nothing, leaving "Checking your payment…" as the last word.
void Purchase::Apply(const ServiceAnswer& answer, bool byPlayer) {
    if (IsFinal())
        return;
    byPlayer = byPlayer || playerAsking_;
    switch (answer.verdict) {
        case ConfirmAnswer::Paid:
            if (!Journal().Credit(record_.ref)) {
                if (const auto stored = Journal().Find(record_.ref);
                    stored && stored->state == order_state::kCredited)
                    ToCredited();
                return;
            }
            ToCredited();
            Tell(PurchaseNews::Kind::Credited, CreditedText(record_.pack));
            return;
        case ConfirmAnswer::Failed: {
            const std::string reason = answer.reason.empty() ? launchReason_ : answer.reason;
            ToFailed(reason);
            Tell(PurchaseNews::Kind::Failed, byPlayer ? RefusalText(reason) : "");
            if (byPlayer)
                ChargeFailed(record_.pack, reason);
            return;
        }
        case ConfirmAnswer::Cancelled:
            ToCancelled();
            Tell(PurchaseNews::Kind::Cancelled, byPlayer ? kCancelled : "");
            if (byPlayer)
                ChargeFailed(record_.pack, kCancelled);
            return;
        case ConfirmAnswer::StillPaying:
        case ConfirmAnswer::Unreachable:
        case ConfirmAnswer::NoAnswer:
            // The player was told "checking" when the confirmation left; that still holds.
            Tell(PurchaseNews::Kind::Pending);
            return;
    }
}

Purchases& Purchases::Instance() {
    return engine::Engine::Current().GetService<Purchases>();
}

std::shared_ptr<Purchase> Purchases::Begin(const Commodity& pack, const std::string& channel,
                                           const std::string& path) {
    if (path == order_path::kPayCenter) {
        std::optional<PendingOrder> reused;
        for (const PendingOrder& order : Journal().Orders()) {
            const bool unknown = order.state == order_state::kLaunched ||
                                 order.state == order_state::kUnanswered ||
                                 order.state == order_state::kConfirming;
            if (unknown && order.path == path && order.channel == channel &&
                order.pack.id == pack.id && (!reused || order.created_at > reused->created_at))
                reused = order;
        }
        if (reused)
            if (auto owner = Of(reused->ref); owner && !owner->Busy())
                return owner;
    }
    PendingOrder record;
    record.app_order_id = HelperFuncs::GenerateOrderId(HelperFuncs::GetUserId());
    record.ref = record.app_order_id;
    record.path = path;
    record.channel = channel;
    record.pack = pack;
    auto owner = std::make_shared<Purchase>(record);
    owners_[record.ref] = owner;
    return owner;
}

std::shared_ptr<Purchase> Purchases::Of(const std::string& reference) {
    if (reference.empty())
        return nullptr;
    if (const auto found = owners_.find(reference); found != owners_.end())
        return found->second;
    for (const auto& [ref, owner] : owners_)
        if (owner->Record().order_id == reference || owner->Record().order_no == reference)
            return owner;
    std::optional<PendingOrder> record = Journal().Find(reference);
    if (!record)
        return nullptr;
    if (record->ref.empty())
        record->ref = reference;
    auto owner = std::make_shared<Purchase>(*record);
    owners_[record->ref] = owner;
    return owner;
}

std::shared_ptr<Purchase> Purchases::Adopt(PendingOrder record) {
    if (auto known = Of(record.ref))
        return known;
    record.state = order_state::kCheckout;
    auto owner = std::make_shared<Purchase>(record);
    owners_[record.ref] = owner;
    return owner;
}

bool Purchases::Busy(const std::string& ref) const {
    const auto found = owners_.find(ref);
    return found != owners_.end() && found->second->Busy();
}

std::string Purchases::UnansweredRef() {
    std::optional<PendingOrder> newest;
    for (const PendingOrder& order : Journal().Orders())
        if (order.state == order_state::kUnanswered &&
            (!newest || order.created_at > newest->created_at))
            newest = order;
    return newest ? newest->ref : "";
}

void Purchases::Tell(const Purchase& purchase, const PurchaseNews& news) {
    // A listener may add another (a panel opening the checkout): the list is walked by index.
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i](purchase, news);
}

namespace {

bool PathBusy(const std::string& path, bool payCenter) {
    return payCenter ? PayCenterHttpManager::IsPathBusy(path) : ApiHttpManager::IsPathBusy(path);
}

bool HasTransport(bool payCenter) {
    return payCenter ? PayCenterHttpManager::Instance != nullptr
                     : ApiHttpManager::Instance != nullptr;
}

}  // namespace

void Purchases::Send(const std::string& path, bool payCenter, bool first,
                     std::function<void()> send, std::function<void()> unsendable) {
    Waiting request{path, payCenter, std::move(send), std::move(unsendable)};
    if (first)
        waiting_.push_front(std::move(request));
    else
        waiting_.push_back(std::move(request));
    Tick();
}

void Purchases::Tick() {
    // Taken out before any is sent: a send may call back at once and add to the queue.
    std::vector<Waiting> ready;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        const bool taken = std::any_of(ready.begin(), ready.end(),
                                       [&](const Waiting& w) { return w.path == it->path; });
        if (taken || (HasTransport(it->payCenter) && PathBusy(it->path, it->payCenter))) {
            ++it;
            continue;
        }
        ready.push_back(std::move(*it));
        it = waiting_.erase(it);
    }
    for (Waiting& request : ready) {
        if (!HasTransport(request.payCenter))
            request.unsendable();
        else
            request.send();
    }
}

void Purchases::OnFocus() {
    // Copied: a confirmation may load another owner.
    std::vector<std::shared_ptr<Purchase>> owners;
    for (const auto& [ref, owner] : owners_)
        owners.push_back(owner);
    for (const auto& owner : owners)
        owner->OnFocus();
}
