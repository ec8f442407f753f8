#pragma once

#include <string>
#include <string_view>

#include "Deposit/WebCheckout/WebCheckoutParams.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"
#include "Net/Api/Commodity.h"
#include "Net/Api/Response.h"
#include "Shell/Util/InstanceMonoBase.h"

// The panel that opens when a pack is bought: its price and the three payment channels.
class DepositInfoUI : public InstanceMonoBase<DepositInfoUI> {
    ENGINE_COMPONENT(DepositInfoUI)
  public:
    static constexpr std::string_view channel_key_paypal = "paypal";
    static constexpr std::string_view channel_key_credit_card = "credit_card";
    static constexpr std::string_view channel_key_cash_app = "cash_app";
    static constexpr std::string_view SupportEmailBody =
        "{0}\n------------------------------\nPlease tell us how can we help you:\n";
    static constexpr std::string_view FailedNotice = "<color=#00FFDFFF>Failed</color>";
    static constexpr std::string_view WaitName = "DepositInfoUI";

    engine::Ref<engine::Text> text_amount;
    engine::Ref<engine::Button> OnPaypal, OnCredit, OnCashApp;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Button> contactUsBtn;
    // "No_Main/SandboxMark": shown whenever the local sandbox serves the payments.
    engine::Ref<engine::GameObject> sandboxMark;
    Commodity commodity;

    void Show(const Commodity& bought);
    void OnCharge(const std::string& channelKey);
    void CloseUI();
    void ClosePanel(bool isRealClose);
    void OnCloseBtn();
    void OnContactUsBtn();
    void OnRefreshUI();

    void OnEnable() override;

    // Writes a pay-center order (its app_order_id and the pay center's order_no) to the order
    // journal before its checkout opens; the card form's orders go the same way.
    static void JournalPayCenterOrder(const std::string& appOrderId, const std::string& orderNo,
                                      const Commodity& pack);

  protected:
    void _Awake() override;

  private:
    std::string confirmingOrderNo_;
    void BindChannel(engine::Ref<engine::Button>& slot, std::string_view path,
                     std::string_view key);
    engine::Button* FindButton(std::string_view path);
    void StartChannelOrder(const std::string& channelKey);
    DepositChargeData ChargeDataFor(const std::string& channelKey) const;
    void CreateOrder_BS(const DepositChargeData& data);
    void OnCreateOrder_BS(const DepositChargeData& data, const Response& response);
    void LaunchOrder_PayC(const DepositChargeData& data);
    void OnLaunchOrder_PayC(const DepositChargeData& data, const std::string& text);
    void ConfirmCommit_PayC(const std::string& orderNo);
    void OnConfirmCommit_PayC(const std::string& text);
    void OpenWebCheckout(const WebCheckoutParams& params);
    void Failed();
};
