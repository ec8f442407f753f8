/*
 * Takes one order through its payment page, from opening to answer. Show stores the parameters,
 * hands the order to Purchases and opens the address in an embedded web view, or in the system
 * browser when no embedded one is available. Page events and a timed poll look for an end marker
 * in the address; that, a close or the developer panel's commit leads to ConfirmCommit, which asks
 * the order's Purchase to confirm. The outcome returns as purchase news, and EndCheckout then
 * takes the page down. buyStatus joins the two halves: once it is above 0, no further confirmation
 * goes out.
 */
#include "Deposit/WebCheckout/WebCheckoutCanvas.h"

#include <optional>

#include "Deposit/Panels/CreditCardUI.h"
#include "Deposit/Panels/DepositInfoUI.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Notices.h"
#include "Engine/Http/HttpUrl.h"
#include "Engine/Platform/Platform.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/WebView/WebViewService.h"
#include "Net/Config/FunctionDefine.h"
#include "Util/DebugLog.h"
#include "Util/HelperFuncs.h"

namespace {

// Both strings call the page's global all(): the first from a timer after 1000 ms, the second at
// once. OnAddJavaScript falls back to the second when evaluating the first fails.
constexpr const char* kDelayedAll = "setTimeout(all,1000);";
constexpr const char* kAllNow = "all();";

// Replaces the button's listeners instead of adding to them, so binding the same path again does
// not run an action twice per click. A missing root, object or Button component makes the call a
// no-op.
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

// FindParts must come first, because the button bindings search under the objects it stores. The
// purchase listener is registered here and not in Show, so it hears news across checkouts and
// OnPurchaseNews has to pick out the current order.
void WebCheckoutCanvas::_Awake() {
    FindParts();
    BindButtons();
    ListenToPurchases();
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
    // The address field stands for the whole group: if it is on, all four parts go off, otherwise
    // they go on. activeSelf ignores the parents, which matters because _Awake calls this after it
    // has deactivated the canvas.
    const bool show = !(inputField && inputField->gameObject()->activeSelf());
    for (const char* path :
         {"Toolbar/InputField", "Toolbar/Go", "Toolbar/Back", "Toolbar/DescScrollView"})
        if (engine::GameObject* part = mobile->Find(path))
            part->SetActive(show);
}

// A missing MobilePlatform or Editor branch leaves the references below it null; the methods that
// use them test for that.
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
    // Turns a member function into a click action. The Ref is tested when the click arrives, so a
    // button that outlives the canvas does nothing.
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

// Looks the purchase up by order id on each call instead of keeping a pointer, so the result
// follows checkoutParams. It is null before the first Show and after a refused address.
std::shared_ptr<Purchase> WebCheckoutCanvas::Owner() const {
    return checkoutParams ? Purchases::Instance().Of(checkoutParams->order_id) : nullptr;
}

// Registers the order unless Purchases already has it. The path depends on order_no: with order_id
// "A1" and an empty order_no the record takes kGameBackend and an empty app_order_id; with
// order_no "P7" it takes kPayCenter and app_order_id "A1".
void WebCheckoutCanvas::AdoptOrder() {
    if (Owner())
        return;
    PendingOrder record;
    record.ref = checkoutParams->order_id;
    record.path =
        checkoutParams->order_no.empty() ? order_path::kGameBackend : order_path::kPayCenter;
    record.order_id = checkoutParams->order_id;
    record.order_no = checkoutParams->order_no;
    record.app_order_id = record.path == order_path::kPayCenter ? record.ref : "";
    record.channel = checkoutParams->deposite_type;
    record.pack = commodity;
    Purchases::Instance().Adopt(record);
}

std::string WebCheckoutCanvas::OrderRef() const {
    if (const auto owner = Owner())
        return owner->Record().ServiceRef();
    return checkoutParams ? checkoutParams->order_id : "";
}

void WebCheckoutCanvas::WarmUp() {
    engine::WebViewService::Current().BrowserAvailable();
}

void WebCheckoutCanvas::Show(const Commodity& bought, const WebCheckoutParams& params) {
    // Reset first: the 3 left by an earlier checkout would make CheckEnd and ConfirmCommit ignore
    // this one.
    buyStatus = 0;
    commodity = bought;
    checkoutParams = std::make_shared<WebCheckoutParams>(params);
    // Decodes this canvas's own copy. The caller's params stay in Base64, so showing them again
    // does not decode a script twice.
    checkoutParams->DeBase64JS();
    if (!IsLoadableAddress(checkoutParams->url)) {
        DebugLog::LogWarning("WebCheckoutCanvas: a checkout page that is not https is not shown");
        // Dropped before FailCheckout, whose OnClose tries to confirm: without parameters there is
        // no owner, so nothing is sent for a page that was never shown.
        checkoutParams.reset();
        FailCheckout(commodity, -1, "checkout address refused");
        return;
    }
    // The purchase has to be known before a page opens, since confirmations and news both go
    // through Owner().
    AdoptOrder();
    if (const auto owner = Owner())
        owner->SetPageOpen(true);
    gameObject()->SetActive(true);
    SetField(if_url_params, "");
    browserMode = !engine::WebViewService::Current().BrowserAvailable();
    if (browserMode)
        ShowInBrowser();
    else
        ShowInWebView();
}

void WebCheckoutCanvas::TellPageNotOpened() {
    HelperFuncs::ShowNotification(PageNotOpened);
    engine::Notices::Post(PageNotOpenedTopic, PageNotOpened);
}

void WebCheckoutCanvas::ShowInBrowser() {
    // A failed open is reported but does not end the method: the developer panel still appears,
    // and its Commit or Close button finishes the checkout.
    if (!engine::Platform::Current().OpenURL(checkoutParams->url))
        TellPageNotOpened();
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
    // DestroyWebView clears the pointer, so a closed checkout gets a new view here, while one
    // merely hidden by HideForConfirmation is used again.
    if (!webView)
        CreateWebView();
    webView->Show();
    // Placed at once, so the view does not wait for the next Update to get its rectangle.
    PlaceWebView();
    webView->Load(checkoutParams->url);
}

void WebCheckoutCanvas::CreateWebView() {
    // The copy sits beside the template under the same parent. DestroyWebView destroys the copy
    // and leaves the template for the next checkout.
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
    // A page that takes the view where checkout pages may not be ends the checkout "Failed", as
    // a refused address does; the close still asks for the order, so a payment already made is
    // credited all the same.
    webView->onRefused = [self](const std::string&) {
        // Without a view the checkout has already been closed, and failing it again would repeat
        // the notice and the OnChargeFailed call.
        if (self && self->webView)
            self->FailCheckout(self->commodity, -1, "the checkout page left for a refused address");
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
    // The page events catch the end as it comes; the poll is the fallback for an address that
    // changed without one.
    if (intervalTime.IsNextTime() && webView)
        CheckEnd(webView->Url());
}

// The started event, the finished event and the poll can all see the same end address. Once the
// Confirming news has raised buyStatus, later sightings are ignored.
void WebCheckoutCanvas::CheckEnd(const std::string& address) {
    if (buyStatus == 0 && checkoutParams && checkoutParams->CheckChargeEnd(address))
        ConfirmCommit(OrderRef(), 1, address, "");
}

void WebCheckoutCanvas::OnPageStarted(const std::string& url) {
    if (desc)
        desc->text = url;
    // The log gets the redacted address, while the on-screen text above holds the full one.
    Log("page started " + engine::HttpUrl::Redacted(url));
    CheckEnd(url);
}

void WebCheckoutCanvas::OnPageFinished(int status, const std::string& url) {
    if (desc)
        desc->text = url;
    Log("page finished " + std::to_string(status) + " " + engine::HttpUrl::Redacted(url));
    CheckEnd(url);
    // Tested after CheckEnd because a confirmation may lead through purchase news to EndCheckout,
    // which releases the view.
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

// Second step of running a page script: once it has been added, its all() is started by a timer.
// An Ok answer to that call means the timer was set, not that all() has run.
void WebCheckoutCanvas::OnAddJavaScript(const engine::WebViewResult& result) {
    if (!result.Ok()) {
        Log("adding the page script failed: " + result.identifier + " " + result.data);
        return;
    }
    if (!webView)
        return;
    // A weak pointer keeps the pending callback from holding a closed view alive.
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
    // Sends status 1 with the address and parameters typed into the panel. The OnClose that
    // follows tries again with 0, which ConfirmCommit drops if buyStatus has risen by then.
    ConfirmCommit(OrderRef(), 1, if_end_url ? if_end_url->text() : "",
                  if_url_params ? if_url_params->text() : "");
    OnClose(true);
}

void WebCheckoutCanvas::Copy() {
    // Takes the first script only, in the decoded form Show left it in.
    if (!checkoutParams || !checkoutParams->javascripts || checkoutParams->javascripts->empty())
        return;
    const std::string& script = checkoutParams->javascripts->front().script;
    if (!script.empty())
        engine::Platform::Current().clipboard = script;
}

void WebCheckoutCanvas::OnClose(bool destroy) {
    // Comes before DestroyWebView because it reads the view's last address. In browser mode there
    // is no view and the address is empty. After an answer buyStatus is 3, so this sends nothing.
    ConfirmCommit(OrderRef(), 0, webView ? webView->Url() : "", "");
    if (const auto owner = Owner())
        owner->SetPageOpen(false);
    DestroyWebView(destroy);
    gameObject()->SetActive(false);
}

// Each checkout gets a fresh page, so nothing of the last payer's session is left in it.
void WebCheckoutCanvas::DestroyWebView(bool destroy) {
    if (!webView)
        return;
    webView->Stop();
    webView->ClearCache();
    // With destroy false the page is closing by itself, so the view is only stopped, cleared and
    // released.
    if (destroy) {
        webView->Hide();
        webView->Close();
    }
    webView.reset();
    if (webViewObject)
        engine::Destroy(webViewObject.get());
    webViewObject = nullptr;
}

// The order's owner chooses the service: the order's own, not the deployment's default.
void WebCheckoutCanvas::ConfirmCommit(const std::string& /*orderRef*/, int pay_status,
                                      const std::string& endUrl, const std::string& urlParams) {
    if (!checkoutParams || buyStatus > 0)
        return;
    const auto owner = Owner();
    if (!owner)
        return;
    if (owner->Record().path == order_path::kPayCenter)
        ConfirmCommit_PayC(pay_status, endUrl);
    else
        ConfirmCommit_BS(endUrl, urlParams);
}

// This path passes on the panel's parameters and sends 1 whatever pay_status the caller gave; the
// pay-center path below sends the real status and no parameters.
void WebCheckoutCanvas::ConfirmCommit_BS(const std::string& endUrl, const std::string& urlParams) {
    if (const auto owner = Owner())
        owner->Confirm(1, endUrl, urlParams, std::string(WaitName));
}

void WebCheckoutCanvas::ConfirmCommit_PayC(int pay_status, const std::string& endUrl) {
    if (const auto owner = Owner())
        owner->Confirm(pay_status, endUrl, "", std::string(WaitName));
}

// Hides the page but keeps the view, so a later answer can still close it through EndCheckout.
void WebCheckoutCanvas::HideForConfirmation() {
    if (const auto owner = Owner())
        owner->SetPageOpen(false);
    if (webView)
        webView->Hide();
    gameObject()->SetActive(false);
}

void WebCheckoutCanvas::FailCheckout(const Commodity& bought, int code,
                                     const std::string& message) {
    HelperFuncs::ShowNotification(FailedNotice);
    OnClose(true);
    if (FunctionDefine::Instance)
        FunctionDefine::Instance->OnChargeFailed(bought, code, message, true);
}

void WebCheckoutCanvas::ListenToPurchases() {
    engine::Ref<WebCheckoutCanvas> self = this;
    Purchases::Instance().Listen([self](const Purchase& purchase, const PurchaseNews& news) {
        if (self)
            self->OnPurchaseNews(purchase, news);
    });
}

void WebCheckoutCanvas::OnPurchaseNews(const Purchase& purchase, const PurchaseNews& news) {
    const auto owner = Owner();
    // News about other orders arrives here too; only the very Purchase object that owns this page
    // counts.
    if (!owner || owner.get() != &purchase)
        return;
    switch (news.kind) {
        case PurchaseNews::Kind::Confirming:
            // Set before anything else, so no event or poll that follows can confirm again.
            buyStatus = 1;
            HideForConfirmation();
            return;
        case PurchaseNews::Kind::Pending:
            // A quiet question about the order while its page is open leaves the page alone.
            if (buyStatus > 0)
                EndCheckout(news, purchase.Record().path);
            return;
        case PurchaseNews::Kind::Credited:
        case PurchaseNews::Kind::Failed:
        case PurchaseNews::Kind::Cancelled:
            EndCheckout(news, purchase.Record().path);
            return;
        default:
            return;
    }
}

namespace {

// A credit-card payment closes only the card panel, even when that panel is absent; other types
// close the general deposit panel.
void ClosePanelOf(const std::string& depositeType) {
    if (depositeType == DepositInfoUI::channel_key_credit_card) {
        if (CreditCardUI::Instance)
            CreditCardUI::Instance->CloseUI();
    } else if (DepositInfoUI::Instance) {
        DepositInfoUI::Instance->CloseUI();
    }
}

}  // namespace

// The answer ends the checkout; the owner has already told the player what it said. A paid
// pay-center order also closes the panel that started it.
void WebCheckoutCanvas::EndCheckout(const PurchaseNews& news, const std::string& path) {
    // Must precede OnClose, which calls ConfirmCommit: a value above 0 stops it from asking about
    // an order that was just answered.
    buyStatus = 3;
    if (checkoutParams)
        checkoutParams->channel.clear();
    if (news.kind == PurchaseNews::Kind::Credited && path == order_path::kPayCenter)
        ClosePanelOf(checkoutParams ? checkoutParams->deposite_type : "");
    OnClose(true);
}
