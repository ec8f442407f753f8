#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Engine/Render/Picture.h"
#include "Engine/WebView/WebViewTypes.h"

namespace engine {

// Where a page puts what it has to report. Back-ends call it only while they are pumped (in the
// frame's delivery step) or from inside the calls below, never from another thread.
class WebPageSink {
  public:
    virtual ~WebPageSink() = default;
    virtual void OnPageEvent(WebPageEvent event) = 0;
    virtual void OnResult(WebViewResultHandler handler, WebViewResult result) = 0;
};

// One page of a web-view back-end (a browser tab, or a scripted stand-in).
class WebPage {
  public:
    virtual ~WebPage() = default;

    virtual void Load(const std::string& url) = 0;
    virtual void Evaluate(const std::string& script, WebViewResultHandler done) = 0;
    // Runs the script in the page now and in every document the page loads after it.
    virtual void AddScript(const std::string& script, WebViewResultHandler done) = 0;
    virtual void GoBack() = 0;
    virtual void Stop() = 0;
    virtual void ClearCache() = 0;
    // The page's size in CSS pixels (the web view's rectangle).
    virtual void SetViewport(int width, int height) = 0;
    // A hidden page sends no pictures.
    virtual void SetVisible(bool visible) = 0;
    virtual void Mouse(const WebMouse& mouse) = 0;
    virtual void InsertText(const std::string& text) = 0;
    virtual void Backspace() = 0;
    // Nothing is reported after this.
    virtual void Close() = 0;

    virtual std::string Url() const = 0;
    // Commands whose answers have not come, a page still loading, or a loaded page whose
    // picture has not come yet.
    virtual bool Busy() const = 0;
    // Mouse or keyboard input the page has not taken in yet.
    virtual bool InputPending() const { return false; }
    // The page's latest picture, or nothing before the first; the number changes with it.
    virtual std::shared_ptr<const Picture> Frame() const = 0;
    virtual uint64_t FrameVersion() const = 0;
};

// A source of pages. The engine pumps it once a frame, in the delivery step.
class WebBrowser {
  public:
    virtual ~WebBrowser() = default;
    // Nothing when the back-end cannot make pages (no browser installed, or it failed to start).
    virtual std::unique_ptr<WebPage> OpenPage(WebPageSink& sink) = 0;
    virtual void Pump() = 0;
    virtual bool Available() = 0;
    virtual bool Busy() const = 0;
    // Waits at most timeoutMs for the back-end to have something to report, so a loop that
    // runs frames on the manual clock does not spin while a page loads.
    virtual void Wait(int /*timeoutMs*/) {}
};

}  // namespace engine
