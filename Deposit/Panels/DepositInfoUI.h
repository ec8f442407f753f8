/*
 * Declares the panel that takes a bought pack to an order on one of three channels. It keeps the
 * pack from Show until a channel is pressed, along with the widgets found on waking. The private
 * methods start the order and react to its news.
 */
#pragma once

#include <string>
#include <string_view>

#include "Deposit/Journal/Purchase.h"
#include "Deposit/WebCheckout/WebCheckoutParams.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"
#include "Net/Api/Commodity.h"
#include "Util/InstanceMonoBase.h"

// The panel that opens when a pack is bought: its price and the three payment channels.
class DepositInfoUI : public InstanceMonoBase<DepositInfoUI> {
    ENGINE_COMPONENT(DepositInfoUI)
  public:
    // Each key serves as the button's object name, the argument of OnCharge and the channel on the
    // order's record. CreditCardUI spells out "credit_card" itself, so a change must be made in
    // both places.
    static constexpr std::string_view channel_key_paypal = "paypal";
    static constexpr std::string_view channel_key_credit_card = "credit_card";
    static constexpr std::string_view channel_key_cash_app = "cash_app";
    static constexpr std::string_view SupportEmailBody =
        "{0}\n------------------------------\nPlease tell us how can we help you:\n";
    static constexpr std::string_view FailedNotice = "<color=#00FFDFFF>Failed</color>";
    static constexpr std::string_view WaitName = "DepositInfoUI";

    engine::Ref<engine::Text> text_amount;
    // A Ref stays empty when the scene lacks that button, and binding then skips it.
    engine::Ref<engine::Button> OnPaypal, OnCredit, OnCashApp;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Button> contactUsBtn;
    // "No_Main/SandboxMark": shown whenever the local sandbox serves the payments.
    engine::Ref<engine::GameObject> sandboxMark;
    // Replaced by each Show; news handling uses the pack on the order's record instead.
    Commodity commodity;

    void Show(const Commodity& bought);
    void OnCharge(const std::string& channelKey);
    void CloseUI();
    // The argument makes no difference: the panel is hidden either way.
    void ClosePanel(bool isRealClose);
    void OnCloseBtn();
    void OnContactUsBtn();
    void OnRefreshUI();

    void OnEnable() override;

  protected:
    void _Awake() override;

  private:
    // The slot is taken by reference so that the button found ends up in the member.
    void BindChannel(engine::Ref<engine::Button>& slot, std::string_view path,
                     std::string_view key);
    engine::Button* FindButton(std::string_view path);
    void ListenToPurchases();
    void OnPurchaseNews(const Purchase& purchase, const PurchaseNews& news);
    void StartChannelOrder(const std::string& channelKey);
    void OpenWebCheckout(const Commodity& pack, const WebCheckoutParams& params);
    void Failed();
};
