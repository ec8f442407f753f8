/*
 * Shows the price of a chosen pack and starts payment through the channel the player presses.
 * Credit card hands the pack to the card form, while PayPal and Cash App create an order either at
 * the game backend or at the pay center, as FunctionDefine says. Both routes write the order to
 * the journal before a web checkout opens. A pay-center order reported complete at launch skips
 * the page and is queried directly, and its pack is credited only when the query says it is paid.
 * The pack set by Show is shared by all these steps.
 */
#include "Deposit/Panels/DepositInfoUI.h"

#include "Deposit/Config/FunctionDefine.h"
#include "Deposit/Journal/PendingOrderJournal.h"
#include "Deposit/Panels/ContactUsUI.h"
#include "Deposit/Panels/CreditCardUI.h"
#include "Deposit/WebCheckout/WebCheckoutCanvas.h"
#include "Engine/Core/Log.h"
#include "Net/Api/ChargeRequests.h"
#include "Net/PayCenter/LaunchCashAppRequest.h"
#include "Net/PayCenter/LaunchPaypalRequest.h"
#include "Net/PayCenter/QueryOrderRequest.h"
#include "Shell/Util/DebugLog.h"
#include "Shell/Util/HelperFuncs.h"

namespace {

// Prefix for lookups inside the info block: with "Amount/Value" it gives
// "No_Main/Info/Amount/Value".
constexpr std::string_view kInfo = "No_Main/Info/";

// Makes the method the button's sole listener. A missing button is skipped, and the reference is
// tested at click time because the target may be gone by then.
template <class T>
void BindTo(engine::Button* button, T& target, void (T::*method)()) {
    if (!button)
        return;
    engine::Ref<T> ref = &target;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([ref, method] {
        if (ref)
            (ref.get()->*method)();
    });
}

}  // namespace

// Everything is looked up and bound before the panel hides itself; parts the layout lacks stay
// null and are checked where they are used.
void DepositInfoUI::_Awake() {
    if (auto* amount = gameObject()->Find(std::string(kInfo) + "Amount/Value"))
        text_amount = amount->GetComponent<engine::Text>();
    BindChannel(OnPaypal, "Channels/OnPaypal", channel_key_paypal);
    BindChannel(OnCredit, "Channels/OnCredit", channel_key_credit_card);
    BindChannel(OnCashApp, "Channels/OnCashApp", channel_key_cash_app);
    closeBtn = FindButton("No_Main/OnClose");
    BindTo(closeBtn.get(), *this, &DepositInfoUI::OnCloseBtn);
    contactUsBtn = FindButton("No_Main/Contact/Button");
    BindTo(contactUsBtn.get(), *this, &DepositInfoUI::OnContactUsBtn);
    sandboxMark = gameObject()->Find("No_Main/SandboxMark");
    gameObject()->SetActive(false);
}

engine::Button* DepositInfoUI::FindButton(std::string_view path) {
    engine::GameObject* object = gameObject()->Find(path);
    return object ? object->GetComponent<engine::Button>() : nullptr;
}

// Renaming a channel's button after its key lets a script or a test press it by that name.
void DepositInfoUI::BindChannel(engine::Ref<engine::Button>& slot, std::string_view path,
                                std::string_view key) {
    slot = FindButton(std::string(kInfo) + std::string(path));
    if (!slot)
        return;
    // From here the object no longer bears the name used in path, so later code should reach the
    // button through slot instead of looking it up again.
    slot->gameObject()->name = std::string(key);
    engine::Ref<DepositInfoUI> self = this;
    // The key is copied into a string owned by the listener, so it does not depend on the caller's
    // view staying valid until a click.
    slot->onClick.AddListener([self, key = std::string(key)] {
        if (self)
            self->OnCharge(key);
    });
}

void DepositInfoUI::Show(const Commodity& bought) {
    // Stored before any refresh, since OnRefreshUI reads the price from it.
    commodity = bought;
    // The browser takes most of a second to start: it does so while the player picks a channel.
    WebCheckoutCanvas::WarmUp();
    // Activating a panel that is already active does not bring another OnEnable, so the new price
    // is drawn by hand; a hidden panel gets it through OnEnable.
    if (gameObject()->activeSelf())
        OnRefreshUI();
    gameObject()->SetActive(true);
}

void DepositInfoUI::OnEnable() {
    OnRefreshUI();
}

void DepositInfoUI::OnRefreshUI() {
    if (text_amount)
        text_amount->text = "$" + HelperFuncs::AutoDoubleCash(commodity.amount);
    // The mark needs both a FunctionDefine and its sandbox flag; without a FunctionDefine it is
    // hidden.
    if (sandboxMark)
        sandboxMark->SetActive(FunctionDefine::Instance && FunctionDefine::Instance->isSandbox);
}

// Routes a channel key. The card form takes over the screen, so this panel hides; for the other
// two it stays open while the order is made. An unknown key does nothing.
void DepositInfoUI::OnCharge(const std::string& channelKey) {
    if (channelKey == channel_key_credit_card) {
        if (CreditCardUI::Instance)
            CreditCardUI::Instance->Show(commodity);
        gameObject()->SetActive(false);
        return;
    }
    if (channelKey != channel_key_paypal && channelKey != channel_key_cash_app)
        return;
    StartChannelOrder(channelKey);
}

void DepositInfoUI::CloseUI() {
    gameObject()->SetActive(false);
}
// Hides the panel just as CloseUI does; the argument has no effect.
void DepositInfoUI::ClosePanel(bool) {
    gameObject()->SetActive(false);
}
void DepositInfoUI::OnCloseBtn() {
    gameObject()->SetActive(false);
}

void DepositInfoUI::Failed() {
    HelperFuncs::ShowNotification(FailedNotice);
}

// Generates a new app_order_id on every call, so one attempt must build this once and pass it on.
// The name field holds the channel key, which later picks the request type and the checkout type.
DepositChargeData DepositInfoUI::ChargeDataFor(const std::string& channelKey) const {
    DepositChargeData data;
    data.name = channelKey;
    data.app_order_id = HelperFuncs::GenerateOrderId(HelperFuncs::GetUserId());
    data.amount = commodity.amount;
    data.call_back_url = "http://";
    data.currency = "USD";
    data.charge_id = commodity.id;
    return data;
}

void DepositInfoUI::StartChannelOrder(const std::string& channelKey) {
    const DepositChargeData data = ChargeDataFor(channelKey);
    // With no FunctionDefine present, the order goes to the game backend.
    if (FunctionDefine::Instance && FunctionDefine::Instance->isPayCenter)
        LaunchOrder_PayC(data);
    else
        CreateOrder_BS(data);
}

void DepositInfoUI::CreateOrder_BS(const DepositChargeData& data) {
    engine::Ref<DepositInfoUI> self = this;
    auto request = std::make_shared<ChargeCreateRequest>(
        data.method, data.name, data.charge_id, [self, data](const Response& response) {
            if (self)
                self->OnCreateOrder_BS(data, response);
        });
    request->waitName = std::string(WaitName);
    request->Post();
}

// A reply without the page or its end markers could never finish a checkout: it fails here
// rather than open a page that cannot end.
void DepositInfoUI::OnCreateOrder_BS(const DepositChargeData& data, const Response& response) {
    // The callback receives the base type, so a reply of another kind gives null here. The test
    // below checks created before reading any of its fields.
    const auto* created = dynamic_cast<const ChargeCreateResponse*>(&response);
    if (response.code != 0 || !created || created->IsInRisk() || created->data.url.empty() ||
        created->data.order_id.empty() || created->data.monitor.sub_string.empty()) {
        Failed();
        return;
    }
    PendingOrder order;
    // Backend orders are journalled under the backend's order_id, whereas JournalPayCenterOrder
    // uses app_order_id as the ref.
    order.ref = created->data.order_id;
    order.path = order_path::kGameBackend;
    order.order_id = created->data.order_id;
    order.app_order_id = data.app_order_id;
    order.pack = commodity;
    // Open comes first so that there is an entry for Update to move to the checkout state, and
    // both come before the page is shown.
    PendingOrderJournal::Instance().Open(order);
    PendingOrderJournal::Instance().Update(order.ref, order_state::kCheckout);
    WebCheckoutParams params;
    params.deposite_type = data.name;
    params.order_id = created->data.order_id;
    params.url = created->data.url;
    params.charge_id = created->data.charge_id;
    params.sub_string = created->data.monitor.sub_string;
    OpenWebCheckout(params);
}

void DepositInfoUI::LaunchOrder_PayC(const DepositChargeData& data) {
    engine::Ref<DepositInfoUI> self = this;
    auto onResult = [self, data](const std::string& text) {
        if (self)
            self->OnLaunchOrder_PayC(data, text);
    };
    std::shared_ptr<PayCenterRequest> request;
    // OnCharge lets only two keys through to here, so whatever is not PayPal is Cash App. Both
    // requests take the same parameters and share one reply handler.
    if (data.name == channel_key_paypal)
        request = std::make_shared<LaunchPaypalRequest>(onResult);
    else
        request = std::make_shared<LaunchCashAppRequest>(onResult);
    request->SetWaitName(std::string(WaitName));
    request->AddParam("app_order_id", data.app_order_id);
    request->AddParam("amount", data.amount);
    request->AddParam("callback_url", data.call_back_url);
    request->AddParam("currency", data.currency);
    request->Post();
}

void DepositInfoUI::OnLaunchOrder_PayC(const DepositChargeData& data, const std::string& text) {
    const bool paypal = data.name == channel_key_paypal;
    const std::string flow = paypal ? "LaunchPaypalCharge_PayC" : "LaunchCashAppCharge_PayC";
    // Both launches answer the same record; PayPal's names it.
    const std::optional<LaunchPaypalResponse> launch =
        PayCenterResponse::TryToObject<LaunchPaypalResponse>(text, "DepositInfoUI");
    if (!launch) {
        Failed();
        return;
    }
    // A missing status counts as a failure just like any value other than 1, and it is tested
    // before being read.
    if (!launch->status || *launch->status != 1) {
        Failed();
        DebugLog::Log(std::string(DebugLog::HttpError) + flow +
                      ": status=" + std::to_string(launch->Status()) + " " + launch->ErrorString() +
                      std::string(DebugLog::End));
        return;
    }
    DebugLog::Log(std::string(DebugLog::Deposit) + flow + ".order_no => " + launch->data.order_no +
                  std::string(DebugLog::End));
    if (launch->data.order_no.empty()) {
        Failed();
        return;
    }
    // Journalled before the step is examined, so an order that cannot open its page below is still
    // on record.
    JournalPayCenterOrder(data.app_order_id, launch->data.order_no, commodity);
    if (launch->data.step == "webview") {
        // Without an address there is nothing to open, and without end markers the page could not
        // be seen to finish.
        if (launch->data.url.empty() || launch->data.monitor.sub_string.empty()) {
            Failed();
            return;
        }
        WebCheckoutParams params;
        params.order_no = launch->data.order_no;
        params.order_id = data.app_order_id;
        params.url = launch->data.url;
        params.charge_id = data.charge_id;
        params.sub_string = launch->data.monitor.sub_string;
        params.deposite_type = data.name;
        params.currency = data.currency;
        OpenWebCheckout(params);
    } else if (launch->data.step == "complete") {
        // No page is needed, but "complete" is not taken as proof of payment: the query still
        // decides.
        ConfirmCommit_PayC(launch->data.order_no);
    } else {
        // The log text says that this step should not occur for the channel. Nothing else happens,
        // and the journal entry remains.
        DebugLog::LogError((paypal ? "paypal 充值不应该出现的步骤 payc_response.data.step = "
                                   : "cashapp 充值不应该出现的步骤 payc_response.data.step = ") +
                           launch->data.step);
    }
}

void DepositInfoUI::JournalPayCenterOrder(const std::string& appOrderId, const std::string& orderNo,
                                          const Commodity& pack) {
    // For an app id "a1" and a pay-center number "p7", the entry has ref and app_order_id "a1" and
    // order_no "p7".
    PendingOrder order;
    order.ref = appOrderId;
    order.path = order_path::kPayCenter;
    order.order_no = orderNo;
    order.app_order_id = appOrderId;
    order.pack = pack;
    PendingOrderJournal::Instance().Open(order);
    PendingOrderJournal::Instance().Update(order.ref, order_state::kCheckout);
}

void DepositInfoUI::ConfirmCommit_PayC(const std::string& orderNo) {
    PendingOrderJournal::Instance().Update(orderNo, order_state::kConfirming);
    // The reply handler is given just the text, so the number is kept here for crediting. It must
    // be set before the request is sent.
    confirmingOrderNo_ = orderNo;
    engine::Ref<DepositInfoUI> self = this;
    auto request = std::make_shared<QueryOrderRequest>(orderNo, [self](const std::string& text) {
        if (self)
            self->OnConfirmCommit_PayC(text);
    });
    request->SetWaitName(std::string(WaitName));
    request->Get();
}

void DepositInfoUI::OnConfirmCommit_PayC(const std::string& text) {
    const std::optional<QueryOrderResponse> answer =
        PayCenterResponse::TryToObject<QueryOrderResponse>(text, "DepositInfoUI");
    // May be null; the failure is then shown to the player but not reported any further.
    FunctionDefine* config = FunctionDefine::Instance;
    if (!answer || answer->IsFailed()) {
        Failed();
        if (config)
            config->OnChargeFailed(commodity, -1, answer ? answer->ErrorString() : "", true);
        return;
    }
    // The single place in this panel where a pack is credited. Any other state falls through to
    // the failure notice and leaves the panel open.
    if (answer->data.State() == QueryOrderState::PaySuccess) {
        PendingOrderJournal::Instance().CreditPaid(confirmingOrderNo_, order_path::kPayCenter,
                                                   commodity);
        CloseUI();
        return;
    }
    DebugLog::Log(std::string(DebugLog::HttpError) + answer->ConfirmResultText() +
                  std::string(DebugLog::End));
    Failed();
    if (config)
        config->OnChargeFailed(commodity, -1, answer->ErrorMessage(), true);
}

void DepositInfoUI::OpenWebCheckout(const WebCheckoutParams& params) {
    // Both callers have journalled the order by now, so failing here for lack of a canvas does not
    // lose its record.
    if (!WebCheckoutCanvas::Instance) {
        Failed();
        return;
    }
    WebCheckoutCanvas::Instance->Show(commodity, params);
}

void DepositInfoUI::OnContactUsBtn() {
    ContactUsUI::SendServiceEmail();
}
