#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/WebView/WebPage.h"

namespace engine {

class ScriptedWebBrowser;

// A page of the scripted back-end. The test sees what game code asked of it and can make it do
// what a real page does by itself. Like a real page it answers in later frames: a load starts in
// the next delivery step and finishes in the one after; script results come in the next.
class ScriptedWebPage : public WebPage {
  public:
    ScriptedWebPage(ScriptedWebBrowser& browser, WebPageSink& sink);
    ~ScriptedWebPage() override;

    void Load(const std::string& url) override;
    void Evaluate(const std::string& script, WebViewResultHandler done) override;
    void AddScript(const std::string& script, WebViewResultHandler done) override;
    void GoBack() override;
    void Stop() override;
    void ClearCache() override { ++cacheClears; }
    void SetViewport(int w, int h) override {
        width = w;
        height = h;
    }
    void SetVisible(bool shown) override { visible = shown; }
    void Mouse(const WebMouse& mouse) override { mice.push_back(mouse); }
    void InsertText(const std::string& text) override { typed += text; }
    void Backspace() override { ++backspaces; }
    void Close() override;

    std::string Url() const override { return url_; }
    bool Busy() const override { return !closed && !due_.empty(); }
    std::shared_ptr<const Picture> Frame() const override { return picture_; }
    uint64_t FrameVersion() const override { return pictureVersion_; }

    // The page goes to another address by itself (a link, a form, a script): it starts and
    // finishes as a load does, or, where the navigation rule forbids, is refused as a real
    // browser tab refuses it and stays where it is.
    void Navigate(const std::string& url);
    // The address changes inside the document (a fragment or history push): no events.
    void ChangeUrl(const std::string& url) { url_ = url; }
    // The page calls window.close().
    void RequestClose();
    // The page shows this picture from now on.
    void ShowPicture(Picture picture);

    // What game code asked for.
    std::vector<std::string> loads, evaluated, added;
    std::vector<WebMouse> mice;
    std::string typed;
    int backspaces = 0, backs = 0, stops = 0, cacheClears = 0;
    int width = 0, height = 0;
    bool visible = true, closed = false;

    // For the browser: releases what is due by this delivery step.
    void Pump(uint64_t step);

  private:
    struct Due {
        uint64_t step;
        WebPageEvent event;
        WebViewResultHandler handler;
        WebViewResult result;
        bool isResult = false;
    };
    void Go(const std::string& url, bool remember);
    WebViewResult Answer(const std::string& script, std::string identifier) const;

    ScriptedWebBrowser& browser_;
    WebPageSink* sink_;
    std::string url_;
    std::vector<std::string> history_;
    std::vector<Due> due_;
    std::shared_ptr<const Picture> picture_;
    uint64_t pictureVersion_ = 0;
};

// The in-process back-end for tests of game code: pages and their answers are scripted by the
// test instead of loaded from the network.
class ScriptedWebBrowser : public WebBrowser {
  public:
    // The HTTP status an address answers with (200 when not set); 0 means no answer at all,
    // which reports an error and finishes with status 0.
    std::map<std::string, int> statuses;
    // How a script run in a page is answered; by default code "0" with no data.
    std::function<WebViewResult(const std::string& url, const std::string& script)> evaluator;
    // False behaves as a machine without a browser.
    bool available = true;

    std::unique_ptr<WebPage> OpenPage(WebPageSink& sink) override;
    void Pump() override;
    bool Available() override { return available; }
    bool Busy() const override;

    // The pages open now, oldest first.
    const std::vector<ScriptedWebPage*>& pages() const { return pages_; }
    ScriptedWebPage* LastPage() const { return pages_.empty() ? nullptr : pages_.back(); }
    uint64_t step() const { return step_; }

  private:
    friend class ScriptedWebPage;
    std::vector<ScriptedWebPage*> pages_;
    uint64_t step_ = 0;
};

}  // namespace engine
