#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Render/ScreenOverlays.h"
#include "Engine/WebView/WebView.h"

namespace engine {

// The current engine's web views. They all share one back-end: the process's headless browser
// unless a test puts a scripted one in its place. The back-end is pumped and every web view's
// callbacks run in the frame's delivery step; the views are drawn above the scene and take the
// input that falls on them, the last opened on top.
class WebViewService {
  public:
    explicit WebViewService(Engine& engine);
    ~WebViewService();
    WebViewService(const WebViewService&) = delete;
    WebViewService& operator=(const WebViewService&) = delete;

    static WebViewService& Current() { return Engine::Current().GetService<WebViewService>(); }

    // A new web view on the whole screen; it reports an error and stays empty when no browser
    // can be had (check BrowserAvailable first to take another way).
    std::shared_ptr<WebView> Open();
    // Whether web views can show pages here: not when turned off, when no browser is installed
    // or when it failed to start. May start the browser.
    bool BrowserAvailable();
    // Web views are then never backed by a browser (the game's --no-webview).
    void Disable() { disabled_ = true; }
    bool disabled() const { return disabled_; }
    // The browser program for the whole process: a path or a name on PATH (also read from
    // COINSTACK_BROWSER); empty for the usual search.
    static void SetBrowserProgram(std::string program);
    // Replaces the back-end for the web views opened from now on (tests' scripted pages).
    void UseBrowser(std::shared_ptr<WebBrowser> browser) { browser_ = std::move(browser); }

    // Web views with answers to come or pages loading: scripts wait for them.
    bool Busy() const;
    // Waits at most timeoutMs for the browser to have news (nothing when there is none).
    void WaitForBrowser(int timeoutMs) {
        if (browser_)
            browser_->Wait(timeoutMs);
    }
    // Runs frames until done() or seconds of real time passed, waiting for the browser between
    // frames rather than spinning; true when done() came true.
    bool RunFramesUntil(const std::function<bool()>& done, double seconds);
    // The open web views, oldest first.
    std::vector<std::shared_ptr<WebView>> Views() const;

  private:
    WebBrowser* Browser();
    void Deliver();
    bool TakePointer(const PointerEvent& event);
    bool TakeKeys(const KeyInput& keys);
    void AddOverlays(std::vector<ScreenOverlay>& overlays) const;

    Engine& engine_;
    std::shared_ptr<WebBrowser> browser_;
    std::vector<std::weak_ptr<WebView>> views_;
    bool disabled_ = false;
    Engine::HookId hook_;
    ScreenOverlays::SourceId overlaySource_;
};

}  // namespace engine
