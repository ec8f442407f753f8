#pragma once

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Engine/WebView/ChromiumBrowser.h"
#include "Engine/WebView/WebPage.h"

namespace engine {

// One browser tab behind a web view. Commands given before the tab exists wait and go out in
// order once its session is attached. What the tab reports becomes page events:
// started when the main frame asks for a new document, finished when it stops loading (with
// the document's status), an error when the document failed, close requests from the page's
// window.close(), and its screencast pictures.
class ChromiumPage : public WebPage {
  public:
    // Without a sink the tab is made ahead of need and reports nothing until it gets one.
    ChromiumPage(ChromiumBrowser& browser, WebPageSink* sink);
    ~ChromiumPage() override;
    ChromiumPage(const ChromiumPage&) = delete;
    ChromiumPage& operator=(const ChromiumPage&) = delete;

    void Load(const std::string& url) override;
    void Evaluate(const std::string& script, WebViewResultHandler done) override;
    void AddScript(const std::string& script, WebViewResultHandler done) override;
    void GoBack() override;
    void Stop() override;
    void ClearCache() override;
    void SetViewport(int width, int height) override;
    void SetVisible(bool visible) override;
    void Mouse(const WebMouse& mouse) override;
    void InsertText(const std::string& text) override;
    void Backspace() override;
    void Close() override;

    std::string Url() const override { return url_; }
    bool Busy() const override;
    bool InputPending() const override { return !ended_ && inputInFlight_ > 0; }
    // Decoded when asked for: of the pictures that came between two draws only the last one is.
    std::shared_ptr<const Picture> Frame() const override;
    uint64_t FrameVersion() const override { return version_; }

    void SetSink(WebPageSink& sink) { sink_ = &sink; }
    // Nothing has been asked of it yet, and it is not lost.
    bool Fresh() const { return !ended_ && queued_.empty() && url_.empty(); }

    // From the browser: an event of this tab's session, or the end of the browser.
    void OnEvent(const std::string& method, const nlohmann::json& params);
    void OnBrowserEnded(const std::string& why);

    // The name of the function that the page's window.close() calls instead.
    static constexpr const char* kCloseBinding = "__webViewClose";
    // A tab that has exchanged nothing with the browser for this long is not busy, whatever it
    // still waits for: a reply or a stop the browser never sends must not hold its waiters
    // for ever.
    static void SetSilenceLimit(std::chrono::milliseconds limit);

  private:
    using Reply = ChromiumBrowser::Reply;
    struct Queued {
        std::string method;
        nlohmann::json params;
        Reply reply;
    };

    void Create();
    void Attached(const std::string& sessionId);
    void Ready();
    void Command(const std::string& method, nlohmann::json params, Reply reply = {});
    // A reply that does nothing once this page is gone.
    Reply Guarded(Reply reply);
    void Lost(const std::string& why);
    void Report(WebPageEvent event);
    void Result(WebViewResultHandler done, WebViewResult result);
    void Recast();
    // A document request held by the browser until the navigation rule lets it go or fails it.
    void OnPaused(const nlohmann::json& params);
    void OnRequest(const nlohmann::json& params);
    void OnResponse(const nlohmann::json& params);
    void OnFailed(const nlohmann::json& params);
    void OnNavigated(const nlohmann::json& params);
    void OnStopped(const nlohmann::json& params);
    void OnFrame(const nlohmann::json& params);
    void Photograph();
    void Exchanged() { exchanged_ = std::chrono::steady_clock::now(); }
    bool Silent() const;
    void ShowPicture(const std::string& base64);
    bool IsMainFrame(const nlohmann::json& params, const char* key = "frameId") const;
    bool IsDocumentOfThisLoad(const nlohmann::json& params) const;
    void GoBackIn(const nlohmann::json& history);
    void SendInput(const char* method, nlohmann::json params);

    ChromiumBrowser& browser_;
    WebPageSink* sink_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string targetId_, sessionId_;
    std::vector<Queued> queued_;
    bool ready_ = false;
    bool ended_ = false;
    std::string url_, loaderId_, failedLoader_, startedUrl_;
    bool committed_ = false;
    int status_ = 0;
    bool loading_ = false;
    int inFlight_ = 0;
    int inputInFlight_ = 0;
    int width_ = 0, height_ = 0;
    bool visible_ = true, casting_ = false;
    mutable std::shared_ptr<const Picture> frame_;
    mutable std::string undecoded_;
    uint64_t version_ = 0;
    int evaluations_ = 0;
    // The screenshot of the finished load still owed (0 for none), counted apart from the
    // game's commands: the browser drops one asked of a document that is then replaced.
    uint64_t shotOwed_ = 0, shots_ = 0;
    std::chrono::steady_clock::time_point exchanged_ = std::chrono::steady_clock::now();
};

}  // namespace engine
