/*
 * Connects web views to the engine's frame, input and overlay list. Once per frame Deliver pumps
 * the browser and then lets each view run its callbacks; input handlers and the overlay source
 * reach the same views_ list. That list is in opening order, so drawing walks it forwards and
 * input walks it backwards to meet the topmost view first. It holds weak pointers: the caller of
 * Open owns the view, and an expired entry is skipped until Deliver removes it.
 */
#include "Engine/WebView/WebViewService.h"

#include <algorithm>
#include <chrono>

#include "Engine/Core/Log.h"
#include "Engine/WebView/ChromiumBrowser.h"

namespace engine {

WebViewService::WebViewService(Engine& engine)
    : engine_(engine),
      hook_(engine.AddFrameHook(FrameStep::Deliver, [this] { Deliver(); })),
      overlaySource_(engine.GetService<ScreenOverlays>().Add(
          [this](std::vector<ScreenOverlay>& overlays) { AddOverlays(overlays); })) {
    engine.input().SetOverlayHandlers([this](const PointerEvent& e) { return TakePointer(e); },
                                      [this](const KeyInput& k) { return TakeKeys(k); });
}

WebViewService::~WebViewService() {
    // The hook, input handlers and overlay source all capture this, so they are removed before
    // anything is torn down. Views the game still holds are then closed while browser_ is still
    // alive.
    engine_.RemoveFrameHook(hook_);
    engine_.input().SetOverlayHandlers({}, {});
    // Made before this service, the overlay list is still there (services leave in reverse).
    engine_.GetService<ScreenOverlays>().Remove(overlaySource_);
    for (auto& weak : views_)
        if (auto view = weak.lock())
            view->Close();
}

void WebViewService::SetBrowserProgram(std::string program) {
    ChromiumBrowser::SetExecutable(std::move(program));
}

WebBrowser* WebViewService::Browser() {
    if (disabled_)
        return nullptr;
    // The shared browser is fetched on first need, so a back-end set earlier by UseBrowser is
    // kept.
    if (!browser_)
        browser_ = ChromiumBrowser::Shared();
    return browser_.get();
}

std::shared_ptr<WebView> WebViewService::Open() {
    WebBrowser* browser = Browser();
    // The view is made without a page because OpenPage needs it as the sink; Attach then completes
    // the pair. If no page comes, the view remains closed.
    auto view = std::make_shared<WebView>(nullptr);
    std::string problem = "web views are turned off";
    if (browser && browser->Available())
        view->Attach(browser->OpenPage(*view));
    if (browser && view->closed())
        problem = "no browser can be started";
    if (view->closed()) {
        Log::Warning("WebView: " + problem + "; the web view stays empty");
        // Queued rather than called, which gives the caller time to set onError on the returned
        // view before the next delivery.
        view->OnPageEvent({WebPageEvent::Kind::Error, "", 0, problem});
    }
    view->SetRect({0, 0, static_cast<float>(engine_.input().screenWidth),
                   static_cast<float>(engine_.input().screenHeight)});
    views_.push_back(view);
    return view;
}

bool WebViewService::BrowserAvailable() {
    WebBrowser* browser = Browser();
    return browser && browser->Available();
}

bool WebViewService::Busy() const {
    if (browser_ && browser_->Busy())
        return true;
    return std::any_of(views_.begin(), views_.end(), [](const std::weak_ptr<WebView>& weak) {
        const auto view = weak.lock();
        return view && view->Busy();
    });
}

std::vector<std::shared_ptr<WebView>> WebViewService::Views() const {
    std::vector<std::shared_ptr<WebView>> views;
    for (const auto& weak : views_)
        if (auto view = weak.lock(); view && !view->closed())
            views.push_back(std::move(view));
    return views;
}

// done() is checked before the deadline, so zero seconds still gives it one chance. It can be
// called twice after a single frame and must stay true once it is, or the second check misses it.
bool WebViewService::RunFramesUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        engine_.Frame();
        if (!done())
            WaitForBrowser(5);
    }
}

void WebViewService::Deliver() {
    std::erase_if(views_, [](const std::weak_ptr<WebView>& weak) { return weak.expired(); });
    // Pumping first lets news that arrives now reach the callbacks in this same frame.
    if (browser_)
        browser_->Pump();
    // Views opened by a callback wait for the next frame.
    const std::vector<std::weak_ptr<WebView>> views = views_;
    // The loop runs over a copy because Open, called from a callback, appends to views_ and would
    // invalidate its iterators. The locked pointer keeps a view alive even if its callback drops
    // the last handle.
    for (const auto& weak : views)
        if (auto view = weak.lock())
            view->Deliver();
}

bool WebViewService::TakePointer(const PointerEvent& event) {
    bool taken = false;
    for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
        const auto view = it->lock();
        if (!view)
            continue;
        // The walk goes on after a view takes the event, so that a press removes focus from all
        // the others. A press that no view takes unfocuses every one.
        if (!taken && view->TakePointer(event))
            taken = true;
        else if (event.phase == PointerPhase::Began)
            view->Unfocus();
    }
    return taken;
}

bool WebViewService::TakeKeys(const KeyInput& keys) {
    for (auto it = views_.rbegin(); it != views_.rend(); ++it)
        if (const auto view = it->lock(); view && view->TakeKeys(keys))
            return true;
    return false;
}

void WebViewService::AddOverlays(std::vector<ScreenOverlay>& overlays) const {
    for (const auto& weak : views_) {
        const auto view = weak.lock();
        if (!view || !view->visible() || view->closed())
            continue;
        // There is no frame until the page has produced a picture, and the view is left out until
        // then.
        if (auto frame = view->Frame())
            overlays.push_back({view->rect(), std::move(frame), view->FrameVersion()});
    }
}

}  // namespace engine
