#pragma once

#include <array>
#include <memory>
#include <string>

#include "Deposit/Input/NoticeInputField.h"
#include "Deposit/Journal/Purchase.h"
#include "Deposit/WebCheckout/WebCheckoutParams.h"
#include "Engine/Core/Object.h"
#include "Engine/Tween/Tween.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/ScrollRect.h"
#include "Net/Api/Commodity.h"
#include "Util/InstanceMonoBase.h"

// The native card form: six validated fields, a confirm button usable only while all six pass,
// and the CVC help bubble.
class CreditCardUI : public InstanceMonoBase<CreditCardUI> {
    ENGINE_COMPONENT(CreditCardUI)
  public:
    // Shared, not owned alone, so that the engine can copy the component like any other.
    std::shared_ptr<NoticeInputField> if_cardnumber, if_carddate, if_cardcvc, if_firstname,
        if_lastname, if_email;
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::Button> btn_confirm;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::GameObject> gob_ClickCVC;
    engine::Ref<engine::GameObject> tf_floatCVC;
    int checkCount = 0;
    std::string backShowUI;
    static inline Commodity commodity;
    // Shown while the card's page is open in the system browser; the order's owner asks about it
    // when the game comes back to the foreground, with or without this form.
    static inline bool IsBrowserMode = false;
    // Where the pay center is told to report card payments; the client never serves it, so any
    // well-formed address does. The form's own, so each game's scene may point it elsewhere.
    std::string callbackUrl = "https://www.example.com/callback";

    static constexpr std::string_view FailedNotice = "<color=#00FFDFFF>Failed</color>";
    static constexpr std::string_view WaitName = "CreditCardUI";

    static constexpr float kFloatGrowSeconds = 0.3f;
    static constexpr float kFloatShownSeconds = 2.0f;
    static constexpr float kFloatShrinkSeconds = 0.2f;

    void Show(const Commodity& bought);
    void ClosePanel();
    void OnCloseBtn() { ClosePanel(); }
    void CloseUI();
    void OnConfirm();
    void ConfirmCommit_PayC(const std::string& orderNo);
    void OnApplicationFocus(bool focused) override;
    void ShowFloatCVC();
    void HideFloatCVC();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  protected:
    void _Awake() override;

  private:
    std::array<NoticeInputField*, 6> Fields() const;
    void BuildFields();
    void BindButtons();
    void ClearFields();
    bool CheckField(NoticeInputField& field, size_t index);
    void ShrinkFloatCVC(engine::Sequence& sequence);
    void HideCVCHelp();
    CardDetails TypedCard() const;
    void ListenToPurchases();
    void OnPurchaseNews(const Purchase& purchase, const PurchaseNews& news);
    void Failed();
};
