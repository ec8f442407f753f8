/*
 * Shows the price of a bought pack and routes the chosen channel. Credit card passes the pack to
 * CreditCardUI, while PayPal and Cash App begin an order through Purchases. The launch returns
 * nothing to this panel; the listener registered in _Awake later opens the checkout page or closes
 * the panel. Show has to come before a charge, because it stores the pack that the price label and
 * the order both use.
 */
#include "Deposit/Panels/DepositInfoUI.h"

#include "Deposit/Panels/ContactUsUI.h"
#include "Deposit/Panels/CreditCardUI.h"
#include "Deposit/WebCheckout/WebCheckoutCanvas.h"
#include "Engine/Core/Log.h"
#include "Net/Config/FunctionDefine.h"
#include "Util/HelperFuncs.h"

namespace {

constexpr std::string_view kInfo = "No_Main/Info/";

// Binds a method through a Ref, so a press after the target is destroyed does nothing. Old
// listeners are removed first, which keeps one action per press.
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
    ListenToPurchases();
    // Hiding comes last, after the lookups and the listener, and the listener tests only that the
    // panel exists, so news is handled while it is hidden.
    gameObject()->SetActive(false);
}

engine::Button* DepositInfoUI::FindButton(std::string_view path) {
    engine::GameObject* object = gameObject()->Find(path);
    return object ? object->GetComponent<engine::Button>() : nullptr;
}

// Renaming a channel's button after its key lets a script or a test press it by that name.
void DepositInfoUI::BindChannel(engine::Ref<engine::Button>& slot, std::string_view path,
                                std::string_view key) {
    // The prefix completes the path, as in "No_Main/Info/Channels/OnPaypal".
    slot = FindButton(std::string(kInfo) + std::string(path));
    if (!slot)
        return;
    slot->gameObject()->name = std::string(key);
    engine::Ref<DepositInfoUI> self = this;
    // The listener owns a copy of the key, since a view could outlive its text. Nothing is cleared
    // beforehand, so bind each button once: a second binding would call OnCharge twice per press.
    slot->onClick.AddListener([self, key = std::string(key)] {
        if (self)
            self->OnCharge(key);
    });
}

void DepositInfoUI::Show(const Commodity& bought) {
    commodity = bought;
    // The browser takes most of a second to start: it does so while the player picks a channel.
    WebCheckoutCanvas::WarmUp();
    // A panel already open is refreshed here; a hidden one is refreshed by OnEnable as it is
    // activated.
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
    // With no configuration loaded the mark stays hidden.
    if (sandboxMark)
        sandboxMark->SetActive(FunctionDefine::Instance && FunctionDefine::Instance->isSandbox);
}

void DepositInfoUI::OnCharge(const std::string& channelKey) {
    // The card needs a form first, so no order begins here; CreditCardUI begins it when the player
    // confirms.
    if (channelKey == channel_key_credit_card) {
        if (CreditCardUI::Instance)
            CreditCardUI::Instance->Show(commodity);
        gameObject()->SetActive(false);
        return;
    }
    // An unknown key stops here, before any order is begun.
    if (channelKey != channel_key_paypal && channelKey != channel_key_cash_app)
        return;
    StartChannelOrder(channelKey);
}

void DepositInfoUI::CloseUI() {
    gameObject()->SetActive(false);
}
void DepositInfoUI::ClosePanel(bool) {
    gameObject()->SetActive(false);
}
void DepositInfoUI::OnCloseBtn() {
    gameObject()->SetActive(false);
}

void DepositInfoUI::Failed() {
    HelperFuncs::ShowNotification(FailedNotice);
}

// The owner creates the order and confirms it; this panel opens the page it names and closes
// once a pay-center order is credited.
void DepositInfoUI::StartChannelOrder(const std::string& channelKey) {
    // Without a configuration the order takes the game backend's path.
    const bool payCenter = FunctionDefine::Instance && FunctionDefine::Instance->isPayCenter;
    const auto purchase = Purchases::Instance().Begin(
        commodity, channelKey, payCenter ? order_path::kPayCenter : order_path::kGameBackend);
    purchase->Launch();
}

void DepositInfoUI::ListenToPurchases() {
    engine::Ref<DepositInfoUI> self = this;
    Purchases::Instance().Listen([self](const Purchase& purchase, const PurchaseNews& news) {
        if (self)
            self->OnPurchaseNews(purchase, news);
    });
}

void DepositInfoUI::OnPurchaseNews(const Purchase& purchase, const PurchaseNews& news) {
    const PendingOrder& order = purchase.Record();
    // Card orders are left to CreditCardUI, which listens to the same news.
    if (order.channel != channel_key_paypal && order.channel != channel_key_cash_app)
        return;
    // The pack comes from the order's record and not from this panel, which may be showing another
    // pack by the time the page is ready.
    if (news.kind == PurchaseNews::Kind::Checkout)
        OpenWebCheckout(order.pack, purchase.CheckoutPage());
    else if (news.kind == PurchaseNews::Kind::Credited && order.path == order_path::kPayCenter)
        CloseUI();
}

void DepositInfoUI::OpenWebCheckout(const Commodity& pack, const WebCheckoutParams& params) {
    // With no canvas to show the page, the player gets the failure notice and the order itself is
    // not touched here.
    if (!WebCheckoutCanvas::Instance) {
        Failed();
        return;
    }
    WebCheckoutCanvas::Instance->Show(pack, params);
}

// An order whose launch was never answered goes into the mail, so support can find it.
void DepositInfoUI::OnContactUsBtn() {
    ContactUsUI::SendServiceEmail(Purchases::UnansweredRef());
}
