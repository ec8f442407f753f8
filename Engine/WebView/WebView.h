#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/Input.h"
#include "Engine/UI/Canvas.h"
#include "Engine/WebView/WebPage.h"
#include "Engine/WebView/WebViewTypes.h"

namespace engine {

// A web page shown on a rectangle of the game's screen, above the whole scene, as a phone shows
// its native web view: its pictures are drawn there, and presses and keyboard input that land on
// it go to the page. Made by WebViewService::Open; it closes when its last handle goes.
// Every callback and every result runs in the frame's delivery step, on the main thread.
class WebView : public WebPageSink, public std::enable_shared_from_this<WebView> {
  public:
    std::function<void(const std::string& url)> onStarted;
    // The page and everything in it loaded (also after a failed load, which shows an error
    // page); status is the document's HTTP status, 0 when no answer came.
    std::function<void(int status, const std::string& url)> onFinished;
    std::function<void(const std::string& error)> onError;
    // The view was sent where it may not go (NavigationRule), by the game's Load or by the page
    // itself (a script, a redirect, a tapped link), after onError with the reason. Nothing was
    // asked of that address; what the page shows then is the browser's error page.
    std::function<void(const std::string& url)> onRefused;
    // The page asked to close itself (window.close()). True lets it close at once; without a
    // handler it closes.
    std::function<bool()> onCloseRequested;

    explicit WebView(std::unique_ptr<WebPage> page);
    ~WebView() override;
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // https, plain http only to loopback hosts, and about:blank; anything else is refused
    // (onError, then onRefused) and nothing is loaded.
    void Load(const std::string& url);
    // The address the page shows now ("" before the first load).
    std::string Url() const;
    void AddJavaScript(const std::string& script, WebViewResultHandler done = {});
    void EvaluateJavaScript(const std::string& script, WebViewResultHandler done = {});
    void GoBack();
    void Stop();
    void ClearCache();
    void Show();
    void Hide();
    bool visible() const { return visible_; }
    void Close();
    bool closed() const { return !page_; }

    // Where the page shows, in screen pixels (bottom-left corner, y up); its size is the page's.
    void SetRect(const Rect& screenRect);
    const Rect& rect() const { return rect_; }
    // A point of the page (CSS pixels from its top left) on the screen.
    Vector2 PageToScreen(float x, float y) const;

    // Answers not delivered yet, a page still loading, or a browser still starting.
    bool Busy() const;
    bool loading() const { return loading_; }
    // Presses and keys sent to the page that it has not taken in yet.
    bool InputPending() const { return page_ && page_->InputPending(); }
    std::shared_ptr<const Picture> Frame() const;
    uint64_t FrameVersion() const;

    // For the service: the page, made with this web view as its sink; input that falls on the web
    // view, and the delivery of what came.
    void Attach(std::unique_ptr<WebPage> page) { page_ = std::move(page); }
    bool TakePointer(const PointerEvent& event);
    bool TakeKeys(const KeyInput& keys);
    bool focused() const { return focused_; }
    void Unfocus() { focused_ = false; }
    void Deliver();

    void OnPageEvent(WebPageEvent event) override;
    void OnResult(WebViewResultHandler handler, WebViewResult result) override;

  private:
    struct Pending {
        WebPageEvent event;
        WebViewResultHandler handler;
        WebViewResult result;
        bool isResult = false;
    };
    void Dispatch(Pending& pending);
    void HandleEvent(const WebPageEvent& event);

    std::unique_ptr<WebPage> page_;
    std::vector<Pending> pending_;
    Rect rect_;
    bool visible_ = true;
    bool loading_ = false;
    bool focused_ = false;
    bool pressed_ = false;
};

}  // namespace engine
