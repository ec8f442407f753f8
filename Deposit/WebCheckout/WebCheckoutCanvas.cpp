#include "Deposit/WebCheckout/WebCheckoutCanvas.h"

#include <optional>

#include "Deposit/Config/FunctionDefine.h"
#include "Deposit/Journal/PendingOrderJournal.h"
#include "Deposit/Panels/CreditCardUI.h"
#include "Deposit/Panels/DepositInfoUI.h"
#include "Engine/Core/Engine.h"
#include "Engine/Http/HttpUrl.h"
#include "Engine/Platform/Platform.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/WebView/WebViewService.h"
#include "Net/Api/ChargeRequests.h"
#include "Net/Api/ChargeResponses.h"
#include "Net/PayCenter/QueryOrderRequest.h"
#include "Shell/Util/DebugLog.h"
#include "Shell/Util/HelperFuncs.h"

namespace {

constexpr const char* kDelayedAll = "setTimeout(all,1000);";
constexpr const char* kAllNow = "all();";

void Bind(engine::GameObject* root, std::string_view path, std::function<void()> action) {
    engine::GameObject* object = root ? root->Find(path) : nullptr;
    auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
    if (!button)
        return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
}

engine::InputField* FieldAt(engine::GameObject* root, std::string_view path) {
    engine::GameObject* object = root ? root->Find(path) : nullptr;
    return object ? object->GetComponent<engine::InputField>() : nullptr;
}

void SetField(const engine::Ref<engine::InputField>& field, const std::string& text) {
    if (field)
        field->SetText(text);
}

void Log(const std::string& text) {
    DebugLog::Log(std::string(DebugLog::Deposit) + "WebCheckoutCanvas: " + text +
                  std::string(DebugLog::End));
}

// A checkout page carries the payer's session: it is shown only over https, or over plain http
// from this machine (the sandbox's pages).
bool IsLoadableAddress(const std::string& url) {
    std::string problem;
    return engine::HttpUrl::Parse(url, problem).has_value();
}

}  // namespace

void WebCheckoutCanvas::_Awake() {
    FindParts();
    BindButtons();
    gameObject()->SetActive(false);
    intervalTime = IntervalTime(1.0f);
    const std::string& platform = engine::Platform::Current().platformName;
    if (platform == "Android" || platform == "iOS")
        ToggleToolbar();
}

// A phone shows the page alone; the address field, its buttons and the address text are for
// whoever develops the checkout.
void WebCheckoutCanvas::ToggleToolbar() {
    engine::GameObject* mobile = gob_MobilePlatform.get();
    if (!mobile)
        return;
    const bool show = !(inputField && inputField->gameObject()->activeSelf());
    for (const char* path :
         {"Toolbar/InputField", "Toolbar/Go", "Toolbar/Back", "Toolbar/DescScrollView"})
        if (engine::GameObject* part = mobile->Find(path))
            part->SetActive(show);
}

void WebCheckoutCanvas::FindParts() {
    engine::GameObject* root = gameObject();
    gob_MobilePlatform = root->Find("MobilePlatform");
    engine::GameObject* mobile = gob_MobilePlatform.get();
    webViewTemp = mobile ? mobile->Find("WebView") : nullptr;
    spinner = mobile ? mobile->Find("Spinner") : nullptr;
    inputField = FieldAt(mobile, "Toolbar/InputField");
    engine::GameObject* content =
        mobile ? mobile->Find("Toolbar/DescScrollView/Viewport/Content") : nullptr;
    desc = content ? content->GetComponent<engine::Text>() : nullptr;
    gob_Editor = root->Find("Editor");
    engine::GameObject* editor = gob_Editor.get();
    if_order_id = FieldAt(editor, "order_id");
    if_end_url = FieldAt(editor, "end_url");
    if_url_params = FieldAt(editor, "url_params");
    if_js = FieldAt(editor, "js");
}

void WebCheckoutCanvas::BindButtons() {
    engine::Ref<WebCheckoutCanvas> self = this;
    auto call = [self](void (WebCheckoutCanvas::*method)()) {
        return [self, method] {
            if (self)
                (self.get()->*method)();
        };
    };
    auto close = [self] {
        if (self)
            self->OnClose(true);
    };
    engine::GameObject* mobile = gob_MobilePlatform.get();
    Bind(mobile, "Toolbar/Go", call(&WebCheckoutCanvas::OnGo));
    Bind(mobile, "Toolbar/Back", call(&WebCheckoutCanvas::OnBack));
    Bind(mobile, "Toolbar/Close", close);
    Bind(mobile, "Close", close);
    Bind(gob_Editor.get(), "Commit", call(&WebCheckoutCanvas::OnCommit));
    Bind(gob_Editor.get(), "Close", close);
    Bind(gob_Editor.get(), "js/Copy", call(&WebCheckoutCanvas::Copy));
}

bool WebCheckoutCanvas::Shown() const {
    return gameObject()->activeInHierarchy();
}

std::string WebCheckoutCanvas::OrderRef() const {
    if (!checkoutParams)
        return "";
    const bool payCenter = FunctionDefine::Instance && FunctionDefine::Instance->isPayCenter;
    return payCenter ? checkoutParams->order_no : checkoutParams->order_id;
}

void WebCheckoutCanvas::WarmUp() {
    engine::WebViewService::Current().BrowserAvailable();
}

void WebCheckoutCanvas::Show(const Commodity& bought, const WebCheckoutParams& params) {
    buyStatus = 0;
    ++checkoutSerial;
    commodity = bought;
    checkoutParams = std::make_shared<WebCheckoutParams>(params);
    checkoutParams->DeBase64JS();
    if (!IsLoadableAddress(checkoutParams->url)) {
        DebugLog::LogWarning("WebCheckoutCanvas: a checkout page that is not https is not shown");
        checkoutParams.reset();
        FailCheckout(true, commodity, -1, "checkout address refused");
        return;
    }
    gameObject()->SetActive(true);
    SetField(if_url_params, "");
    browserMode = !engine::WebViewService::Current().BrowserAvailable();
    if (browserMode)
        ShowInBrowser();
    else
        ShowInWebView();
}

void WebCheckoutCanvas::ShowInBrowser() {
    engine::Platform::Current().OpenURL(checkoutParams->url);
    if (gob_Editor)
        gob_Editor->SetActive(true);
    if (gob_MobilePlatform)
        gob_MobilePlatform->SetActive(false);
    SetField(if_order_id, checkoutParams->order_id);
    SetField(if_end_url, "");
    SetField(if_js, checkoutParams->JavaScriptsToString());
}

void WebCheckoutCanvas::ShowInWebView() {
    if (gob_Editor)
        gob_Editor->SetActive(false);
    if (gob_MobilePlatform)
        gob_MobilePlatform->SetActive(true);
    if (!webView)
        CreateWebView();
    webView->Show();
    PlaceWebView();
    webView->Load(checkoutParams->url);
}

void WebCheckoutCanvas::CreateWebView() {
    if (webViewTemp) {
        webViewObject = engine::Instantiate(*webViewTemp, webViewTemp->transform().parent());
        webViewObject->SetActive(true);
    }
    webView = engine::WebViewService::Current().Open();
    engine::Ref<WebCheckoutCanvas> self = this;
    std::weak_ptr<engine::WebView> weak = webView;
    webView->onStarted = [self](const std::string& url) {
        if (self)
            self->OnPageStarted(url);
    };
    webView->onFinished = [self](int status, const std::string& url) {
        if (self)
            self->OnPageFinished(status, url);
    };
    // Errors, progress, messages and downloads change nothing in the checkout.
    webView->onError = [](const std::string& error) { Log("page error " + error); };
    // A page that takes the view where checkout pages may not be ends the checkout as a close
    // does: the order's state is asked for, so a payment already made is still credited, and an
    // unpaid one ends "Failed".
    webView->onRefused = [self](const std::string&) {
        if (self && self->webView)
            self->OnClose(true);
    };
    webView->onCloseRequested = [self] { return self ? self->OnShouldClose() : true; };
}

// The page covers the template's rectangle, wherever the canvas has put it this frame.
void WebCheckoutCanvas::PlaceWebView() {
    engine::GameObject* frame = webViewObject ? webViewObject.get() : webViewTemp.get();
    if (!webView || !frame)
        return;
    if (const engine::Canvas* canvas = engine::Canvas::Of(frame->transform()))
        webView->SetRect(canvas->ScreenRect(frame->transform()));
}

void WebCheckoutCanvas::Update() {
    if (spinner)
        spinner->SetActive(webView && webView->visible() && webView->loading());
    PlaceWebView();
    if (intervalTime.IsNextTime())
        CheckEnd();
}

void WebCheckoutCanvas::CheckEnd() {
    if (!webView)
        return;
    const std::string address = webView->Url();
    if (buyStatus == 0 && checkoutParams && checkoutParams->CheckChargeEnd(address))
        ConfirmCommit(OrderRef(), 1, address, "");
}

void WebCheckoutCanvas::OnPageStarted(const std::string& url) {
    if (desc)
        desc->text = url;
    Log("page started " + engine::HttpUrl::Redacted(url));
}

void WebCheckoutCanvas::OnPageFinished(int status, const std::string& url) {
    if (desc)
        desc->text = url;
    Log("page finished " + std::to_string(status) + " " + engine::HttpUrl::Redacted(url));
    if (!checkoutParams || !webView)
        return;
    const std::string js = checkoutParams->CheckEvaluateJavaScript(url);
    if (js.empty())
        return;
    engine::Ref<WebCheckoutCanvas> self = this;
    webView->AddJavaScript(js, [self](const engine::WebViewResult& result) {
        if (self)
            self->OnAddJavaScript(result);
    });
}

void WebCheckoutCanvas::OnAddJavaScript(const engine::WebViewResult& result) {
    if (!result.Ok()) {
        Log("adding the page script failed: " + result.identifier + " " + result.data);
        return;
    }
    if (!webView)
        return;
    std::weak_ptr<engine::WebView> weak = webView;
    webView->EvaluateJavaScript(kDelayedAll, [weak](const engine::WebViewResult& delayed) {
        auto view = weak.lock();
        if (delayed.Ok() || !view)
            return;
        Log("the delayed page call failed: " + delayed.identifier + " " + delayed.data);
        view->EvaluateJavaScript(kAllNow, [](const engine::WebViewResult& now) {
            Log("the page call answered " + now.code + " " + now.data);
        });
    });
}

// The page's own close (a back action, window.close()) ends the checkout like the close button,
// but the page is let close by itself.
bool WebCheckoutCanvas::OnShouldClose() {
    OnClose(false);
    return true;
}

void WebCheckoutCanvas::OnGo() {
    if (webView && inputField)
        webView->Load(inputField->text());
}

void WebCheckoutCanvas::OnBack() {
    if (webView)
        webView->GoBack();
}

void WebCheckoutCanvas::OnCommit() {
    ConfirmCommit(OrderRef(), 1, if_end_url ? if_end_url->text() : "",
                  if_url_params ? if_url_params->text() : "");
    OnClose(true);
}

void WebCheckoutCanvas::Copy() {
    if (!checkoutParams || !checkoutParams->javascripts || checkoutParams->javascripts->empty())
        return;
    const std::string& script = checkoutParams->javascripts->front().script;
    if (!script.empty())
        engine::Platform::Current().clipboard = script;
}

void WebCheckoutCanvas::OnClose(bool destroy) {
    ConfirmCommit(OrderRef(), 0, webView ? webView->Url() : "", "");
    DestroyWebView(destroy);
    gameObject()->SetActive(false);
}

// Each checkout gets a fresh page, so nothing of the last payer's session is left in it.
void WebCheckoutCanvas::DestroyWebView(bool destroy) {
    if (!webView)
        return;
    webView->Stop();
    webView->ClearCache();
    if (destroy) {
        webView->Hide();
        webView->Close();
    }
    webView.reset();
    if (webViewObject)
        engine::Destroy(webViewObject.get());
    webViewObject = nullptr;
}

void WebCheckoutCanvas::ConfirmCommit(const std::string& orderRef, int pay_status,
                                      const std::string& endUrl, const std::string& urlParams) {
    if (!checkoutParams)
        return;
    if (FunctionDefine::Instance && FunctionDefine::Instance->isPayCenter)
        ConfirmCommit_PayC(orderRef, pay_status);
    else
        ConfirmCommit_BS(orderRef, endUrl, urlParams);
}

void WebCheckoutCanvas::HideForConfirmation() {
    if (webView)
        webView->Hide();
    gameObject()->SetActive(false);
}

void WebCheckoutCanvas::ConfirmCommit_BS(const std::string& orderId, const std::string& endUrl,
                                         const std::string& urlParams) {
    if (buyStatus > 0)
        return;
    buyStatus = 1;
    // Kept so that a later confirmation, after a crash, sends the backend the same address.
    PendingOrderJournal::Instance().Update(orderId, order_state::kConfirming, "", "", endUrl);
    engine::Ref<WebCheckoutCanvas> self = this;
    auto request = std::make_shared<ChargeWebviewCommitRequest>(
        orderId, endUrl, urlParams,
        [self, serial = checkoutSerial, bought = commodity,
         ref = orderId](const Response& response) {
            if (self)
                self->OnConfirmCommit_BS(serial, bought, ref, response);
        });
    request->waitName = std::string(WaitName);
    request->Post();
    HideForConfirmation();
}

// The answer of an earlier checkout still reports its own order, but leaves the page that is
// open now alone.
void WebCheckoutCanvas::FailCheckout(bool current, const Commodity& bought, int code,
                                     const std::string& message) {
    HelperFuncs::ShowNotification(FailedNotice);
    if (current)
        OnClose(true);
    if (FunctionDefine::Instance)
        FunctionDefine::Instance->OnChargeFailed(bought, code, message, true);
}

void WebCheckoutCanvas::SucceedCheckout(bool current, const Commodity& bought,
                                        const std::string& ref, const std::string& path) {
    PendingOrderJournal::Instance().CreditPaid(ref, path, bought);
    if (current)
        OnClose(true);
}

void WebCheckoutCanvas::OnConfirmCommit_BS(int serial, const Commodity& bought,
                                           const std::string& ref, const Response& response) {
    const bool current = serial == checkoutSerial;
    if (current)
        buyStatus = 2;
    const auto* commit = dynamic_cast<const ChargeWebviewCommitResponse*>(&response);
    if (response.code != 0 || !commit) {
        FailCheckout(current, bought, response.code != 0 ? response.code : -1, response.error);
        return;
    }
    if (current)
        buyStatus = 3;
    if (commit->data.status == 3)
        SucceedCheckout(current, bought, ref, order_path::kGameBackend);
    else
        FailCheckout(current, bought, -1, commit->data.error);
}

void WebCheckoutCanvas::ConfirmCommit_PayC(const std::string& orderNo, int pay_status) {
    if (buyStatus > 0)
        return;
    buyStatus = 1;
    PendingOrderJournal::Instance().Update(orderNo, order_state::kConfirming);
    engine::Ref<WebCheckoutCanvas> self = this;
    auto request = std::make_shared<QueryOrderRequest>(
        orderNo, [self, serial = checkoutSerial, bought = commodity,
                  ref = orderNo](const std::string& text) {
            if (self)
                self->OnConfirmCommit_PayC(serial, bought, ref, text);
        });
    request->SetWaitName(std::string(WaitName));
    request->AddParam("pay_status", pay_status);
    request->Get();
    HideForConfirmation();
}

namespace {

void ClosePanelOf(const std::string& depositeType) {
    if (depositeType == DepositInfoUI::channel_key_credit_card) {
        if (CreditCardUI::Instance)
            CreditCardUI::Instance->CloseUI();
    } else if (DepositInfoUI::Instance) {
        DepositInfoUI::Instance->CloseUI();
    }
}

}  // namespace

void WebCheckoutCanvas::OnConfirmCommit_PayC(int serial, const Commodity& bought,
                                             const std::string& ref, const std::string& text) {
    const bool current = serial == checkoutSerial;
    if (current)
        buyStatus = 2;
    const std::optional<QueryOrderResponse> answer =
        PayCenterResponse::TryToObject<QueryOrderResponse>(text, "WebCheckoutCanvas");
    const int errorCode = answer && answer->error ? answer->error->error_code : -1;
    const std::string message = answer && answer->error ? answer->error->error_msg : "";
    if (!answer || answer->IsFailed()) {
        FailCheckout(current, bought, errorCode, message);
        return;
    }
    if (current && checkoutParams)
        checkoutParams->channel.clear();
    if (current)
        buyStatus = 3;
    if (answer->data.State() != QueryOrderState::PaySuccess) {
        FailCheckout(current, bought, errorCode, message);
        return;
    }
    PendingOrderJournal::Instance().CreditPaid(ref, order_path::kPayCenter, bought);
    if (!current)
        return;
    ClosePanelOf(checkoutParams ? checkoutParams->deposite_type : "");
    OnClose(true);
}
