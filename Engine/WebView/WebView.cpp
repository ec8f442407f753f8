/*
 * A web view forwards commands and input to its page and holds back what the page reports. The
 * page calls OnPageEvent and OnResult, which only append to pending_; Deliver later takes that
 * queue and runs the callbacks and result handlers in arrival order. A null page_ is what closed
 * means: scripts asked for then are still answered, with the code for not run, while most other
 * commands silently do nothing. Close may come from inside a callback, so the delivery code checks
 * for it as it goes.
 */
#include "Engine/WebView/WebView.h"

#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Http/HttpUrl.h"
#include "Engine/WebView/NavigationRule.h"

namespace engine {

WebView::WebView(std::unique_ptr<WebPage> page) : page_(std::move(page)) {}

WebView::~WebView() {
    Close();
}

void WebView::Load(const std::string& url) {
    if (!page_) {
        Log::Warning("WebView: Load on a closed web view does nothing; open a new one");
        return;
    }
    if (const std::string problem = NavigationRule::Refusal(url); !problem.empty()) {
        Log::Warning("WebView: not loading " + HttpUrl::Redacted(url) + ": " + problem);
        // Queued like a refusal reported by the page, so onError and onRefused run in Deliver and
        // not inside this call.
        OnPageEvent({WebPageEvent::Kind::Refused, url, 0, "refused: " + problem});
        return;
    }
    page_->Load(url);
}

std::string WebView::Url() const {
    return page_ ? page_->Url() : std::string();
}

void WebView::AddJavaScript(const std::string& script, WebViewResultHandler done) {
    if (page_)
        page_->AddScript(script, std::move(done));
    else
        OnResult(std::move(done), {WebViewResult::kNotRun, "", "the web view is closed"});
}

void WebView::EvaluateJavaScript(const std::string& script, WebViewResultHandler done) {
    if (page_)
        page_->Evaluate(script, std::move(done));
    else
        OnResult(std::move(done), {WebViewResult::kNotRun, "", "the web view is closed"});
}

void WebView::GoBack() {
    if (page_)
        page_->GoBack();
}

void WebView::Stop() {
    if (page_)
        page_->Stop();
}

void WebView::ClearCache() {
    if (page_)
        page_->ClearCache();
}

void WebView::Show() {
    visible_ = true;
    if (page_)
        page_->SetVisible(true);
}

void WebView::Hide() {
    visible_ = false;
    // A drag under way is no longer forwarded, and after Show the view needs a new press before it
    // takes keys again.
    focused_ = pressed_ = false;
    if (page_)
        page_->SetVisible(false);
}

void WebView::Close() {
    if (!page_)
        return;
    page_->Close();
    page_.reset();
    // Events and results not delivered yet are dropped, so their handlers never run.
    pending_.clear();
    loading_ = focused_ = pressed_ = false;
}

void WebView::SetRect(const Rect& screenRect) {
    rect_ = screenRect;
    if (page_)
        page_->SetViewport(static_cast<int>(std::lround(screenRect.width)),
                           static_cast<int>(std::lround(screenRect.height)));
}

Vector2 WebView::PageToScreen(float x, float y) const {
    // Page y runs down and screen y up: with the rectangle at (100, 50) and 400 high, page point
    // (10, 30) is screen point (110, 420). TakePointer does the reverse.
    return {rect_.x + x, rect_.y + rect_.height - y};
}

bool WebView::Busy() const {
    return page_ && (page_->Busy() || !pending_.empty());
}

std::shared_ptr<const Picture> WebView::Frame() const {
    return page_ ? page_->Frame() : nullptr;
}

uint64_t WebView::FrameVersion() const {
    return page_ ? page_->FrameVersion() : 0;
}

bool WebView::TakePointer(const PointerEvent& event) {
    if (!page_ || !visible_)
        return false;
    const bool began = event.phase == PointerPhase::Began;
    if (began && !rect_.Contains(event.position))
        return false;
    // A drag belongs to the view it began on: it is followed outside the rectangle, where page
    // coordinates may be negative, and one begun elsewhere is ignored even when it crosses this
    // view.
    if (!began && !pressed_)
        return false;
    WebMouse mouse;
    mouse.x = event.position.x - rect_.x;
    mouse.y = rect_.y + rect_.height - event.position.y;
    switch (event.phase) {
        case PointerPhase::Began:
            mouse.kind = WebMouse::Kind::Press;
            pressed_ = focused_ = true;
            break;
        case PointerPhase::Moved:
        case PointerPhase::Stationary:
            mouse.kind = WebMouse::Kind::Move;
            break;
        case PointerPhase::Ended:
        case PointerPhase::Canceled:
            mouse.kind = WebMouse::Kind::Release;
            pressed_ = false;
            break;
    }
    page_->Mouse(mouse);
    return true;
}

bool WebView::TakeKeys(const KeyInput& keys) {
    if (!page_ || !visible_ || !focused_)
        return false;
    if (keys.backspace)
        page_->Backspace();
    if (!keys.text.empty())
        page_->InsertText(keys.text);
    // A focused view claims the keyboard input even when there was nothing to send.
    return true;
}

void WebView::OnPageEvent(WebPageEvent event) {
    pending_.push_back({std::move(event), {}, {}, false});
}

void WebView::OnResult(WebViewResultHandler handler, WebViewResult result) {
    pending_.push_back({{}, std::move(handler), std::move(result), true});
}

void WebView::Deliver() {
    // What a callback causes (a new load, a script) waits for the next frame's delivery.
    std::vector<Pending> batch = std::move(pending_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    pending_.clear();
    // A view closed before this call still delivers its whole batch, such as answers for scripts
    // that were not run; only a close during the batch cuts it short.
    const bool open = page_ != nullptr;
    for (Pending& pending : batch) {
        Dispatch(pending);
        // A callback may close the web view: nothing more is told after that.
        if (open && !page_)
            return;
    }
}

void WebView::Dispatch(Pending& pending) {
    // A std::exception from a callback is logged and ends only its own entry; the rest of the
    // batch goes on.
    try {
        if (pending.isResult) {
            if (pending.handler)
                pending.handler(pending.result);
        } else {
            HandleEvent(pending.event);
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("WebView: a callback threw: ") + e.what());
    }
}

void WebView::HandleEvent(const WebPageEvent& event) {
    switch (event.kind) {
        case WebPageEvent::Kind::Started:
            loading_ = true;
            if (onStarted)
                onStarted(event.url);
            break;
        case WebPageEvent::Kind::Finished:
            loading_ = false;
            if (onFinished)
                onFinished(event.status, event.url);
            break;
        case WebPageEvent::Kind::Error:
            if (onError)
                onError(event.error);
            break;
        case WebPageEvent::Kind::Refused:
            if (onError)
                onError(event.error);
            // onError may have closed the view, and nothing more is told after that.
            if (onRefused && !closed())
                onRefused(event.url);
            break;
        case WebPageEvent::Kind::CloseRequested:
            if (!onCloseRequested || onCloseRequested())
                Close();
            break;
        case WebPageEvent::Kind::Closed:
            loading_ = false;
            if (onError)
                onError(event.error);
            // Comes after onError so the handler still finds the view open; if the handler closed
            // it, this does nothing.
            Close();
            break;
    }
}

}  // namespace engine
