#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Deposit/Journal/Purchase.h"
#include "Deposit/WebCheckout/WebCheckoutParams.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/InputField.h"
#include "Engine/WebView/WebView.h"
#include "Net/Api/Commodity.h"
#include "Util/InstanceMonoBase.h"
#include "Util/IntervalTime.h"

// The checkout page of one order inside the game: it watches the address for the end of the
// checkout, runs the pay center's page scripts, and confirms the order exactly once.
class WebCheckoutCanvas : public InstanceMonoBase<WebCheckoutCanvas> {
    ENGINE_COMPONENT(WebCheckoutCanvas)
  public:
    static constexpr std::string_view WaitName = "WebCheckoutCanvas";
    static constexpr std::string_view FailedNotice = "<color=#00FFDFFF>Failed</color>";
    // Told on the banner when the desktop cannot open a checkout page, so the player does not
    // wait for a page that never comes.
    static constexpr const char* PageNotOpenedTopic = "payment-page-not-opened";
    static constexpr const char* PageNotOpened =
        "The payment page cannot be opened on this device. Please contact us.";
    static void TellPageNotOpened();

    engine::Ref<engine::GameObject> gob_MobilePlatform;
    engine::Ref<engine::GameObject> webViewTemp;
    engine::Ref<engine::GameObject> webViewObject;
    std::shared_ptr<engine::WebView> webView;
    engine::Ref<engine::InputField> inputField;
    engine::Ref<engine::Text> desc;
    engine::Ref<engine::GameObject> spinner;
    engine::Ref<engine::GameObject> gob_Editor;
    engine::Ref<engine::InputField> if_order_id, if_end_url, if_url_params, if_js;
    IntervalTime intervalTime{1.0f};
    // What the order's owner last said of this checkout's confirmation: 0 none yet, 1 sent,
    // 3 answered. Any value above 0 keeps the page from asking a second time.
    int buyStatus = 0;
    Commodity commodity;
    std::shared_ptr<WebCheckoutParams> checkoutParams;
    // The page went to the system browser, and the developer panel finishes the checkout.
    bool browserMode = false;

    void Show(const Commodity& bought, const WebCheckoutParams& params);
    // Starts the browser ahead of the first checkout, so the page shows without its start-up.
    static void WarmUp();
    void OnClose(bool destroy);
    void ConfirmCommit(const std::string& orderRef, int pay_status, const std::string& endUrl,
                       const std::string& urlParams);
    void OnGo();
    void OnBack();
    void OnCommit();
    void Copy();
    // The order reference every confirmation of the current checkout carries.
    std::string OrderRef() const;
    bool Shown() const;

    void Update() override;

  protected:
    void _Awake() override;

  private:
    void FindParts();
    void BindButtons();
    void ToggleToolbar();
    void ShowInBrowser();
    void ShowInWebView();
    void CreateWebView();
    void PlaceWebView();
    void DestroyWebView(bool destroy);
    void OnPageStarted(const std::string& url);
    void OnPageFinished(int status, const std::string& url);
    void OnAddJavaScript(const engine::WebViewResult& result);
    bool OnShouldClose();
    void CheckEnd(const std::string& address);
    void HideForConfirmation();
    // The order the page belongs to; it sends the confirmation to the order's own service.
    std::shared_ptr<Purchase> Owner() const;
    void AdoptOrder();
    void ConfirmCommit_BS(const std::string& endUrl, const std::string& urlParams);
    void ConfirmCommit_PayC(int pay_status, const std::string& endUrl);
    void ListenToPurchases();
    void OnPurchaseNews(const Purchase& purchase, const PurchaseNews& news);
    void EndCheckout(const PurchaseNews& news, const std::string& path);
    void FailCheckout(const Commodity& bought, int code, const std::string& message);
};
