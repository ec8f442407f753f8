#include "Engine/WebView/ChromiumPage.h"

#include "Engine/Core/Log.h"
#include "Engine/Http/HttpUrl.h"
#include "Engine/WebView/NavigationRule.h"
#include "Engine/WebView/ScreencastDecoder.h"

namespace engine {
namespace {

using nlohmann::json;

std::chrono::milliseconds& SilenceLimit() {
    static std::chrono::milliseconds limit{10000};
    return limit;
}

// A tab made by the protocol has a history longer than one entry, so the browser ignores its
// window.close(); the page's own request is passed on through a binding instead.
std::string CloseShim() {
    const std::string binding = std::string("window.") + ChromiumPage::kCloseBinding;
    return "window.close = () => { if (typeof " + binding + " === 'function') " + binding +
           "(''); };";
}

std::string ValueText(const json& value) {
    return value.is_string() ? value.get<std::string>()
                             : value.dump(-1, ' ', false, json::error_handler_t::replace);
}

WebViewResult EvaluationResult(const json& result, const std::string* error,
                               std::string identifier) {
    WebViewResult out;
    out.identifier = std::move(identifier);
    if (error) {
        out.code = WebViewResult::kNotRun;
        out.data = *error;
        return out;
    }
    if (const auto details = result.find("exceptionDetails"); details != result.end()) {
        out.code = WebViewResult::kScriptError;
        const json exception = details->value("exception", json::object());
        out.data = exception.value("description", details->value("text", std::string("error")));
        return out;
    }
    out.code = WebViewResult::kOk;
    const json remote = result.value("result", json::object());
    if (const auto value = remote.find("value"); value != remote.end()) {
        out.data = ValueText(*value);
        out.json = value->dump(-1, ' ', false, json::error_handler_t::replace);
    } else if (remote.value("type", std::string()) != "undefined") {
        out.data = remote.value("unserializableValue", remote.value("description", std::string()));
    }
    return out;
}

}  // namespace

void ChromiumPage::SetSilenceLimit(std::chrono::milliseconds limit) {
    SilenceLimit() = limit;
}

ChromiumPage::ChromiumPage(ChromiumBrowser& browser, WebPageSink* sink)
    : browser_(browser), sink_(sink) {
    Create();
}

ChromiumPage::~ChromiumPage() {
    Close();
}

void ChromiumPage::Create() {
    ChromiumBrowser* browser = &browser_;
    std::weak_ptr<bool> alive = alive_;
    browser_.Send("Target.createTarget", {{"url", "about:blank"}}, "",
                  [this, browser, alive](const json& result, const std::string* error) {
                      const std::string target = result.value("targetId", std::string());
                      if (alive.expired()) {
                          // Closed before the tab existed: it goes at once.
                          if (!target.empty())
                              browser->Send("Target.closeTarget", {{"targetId", target}}, "");
                          return;
                      }
                      if (error || target.empty()) {
                          Lost("no tab: " + (error ? *error : std::string("no target")));
                          return;
                      }
                      targetId_ = target;
                      browser_.Send(
                          "Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, "",
                          Guarded([this](const json& r, const std::string* e) {
                              const std::string session = r.value("sessionId", std::string());
                              if (e || session.empty())
                                  Lost("cannot attach to the tab");
                              else
                                  Attached(session);
                          }));
                  });
}

void ChromiumPage::Attached(const std::string& sessionId) {
    sessionId_ = sessionId;
    browser_.Listen(sessionId_, this);
    // The game's commands wait until the tab reports everything and has its close binding: a
    // load sent earlier can commit its document before the tab's script list reached it.
    const std::pair<const char*, json> setup[] = {
        {"Page.enable", json::object()},
        {"Network.enable", json::object()},
        {"Runtime.enable", json::object()},
        // Every document request of the tab, its frames' and redirects' included, waits for
        // the navigation rule before the browser connects anywhere. https ones too, although
        // the rule always lets them go: the browser decides at a request's start whether to
        // hold it, so an https page whose redirect leads to plain http must be held from there.
        {"Fetch.enable",
         {{"patterns", json::array({{{"urlPattern", "*"},
                                     {"resourceType", "Document"},
                                     {"requestStage", "Request"}}})}}},
        {"Runtime.addBinding", {{"name", kCloseBinding}}},
        {"Page.addScriptToEvaluateOnNewDocument", {{"source", CloseShim()}}},
    };
    auto left = std::make_shared<size_t>(std::size(setup));
    for (const auto& [method, params] : setup)
        browser_.Send(method, params, sessionId_,
                      Guarded([this, left](const json&, const std::string*) {
                          if (--*left == 0)
                              Ready();
                      }));
}

void ChromiumPage::Ready() {
    ready_ = true;
    auto queued = std::move(queued_);
    queued_.clear();
    for (Queued& command : queued)
        browser_.Send(command.method, std::move(command.params), sessionId_,
                      std::move(command.reply));
}

void ChromiumPage::Command(const std::string& method, json params, Reply reply) {
    Exchanged();
    if (ended_) {
        if (reply) {
            const std::string why = "the page is gone";
            reply(json::object(), &why);
        }
        return;
    }
    if (!ready_)
        queued_.push_back({method, std::move(params), std::move(reply)});
    else
        browser_.Send(method, std::move(params), sessionId_, std::move(reply));
}

ChromiumPage::Reply ChromiumPage::Guarded(Reply reply) {
    std::weak_ptr<bool> alive = alive_;
    return [this, alive, reply = std::move(reply)](const json& result, const std::string* error) {
        if (alive.expired())
            return;
        Exchanged();
        reply(result, error);
    };
}

void ChromiumPage::Report(WebPageEvent event) {
    if (sink_)
        sink_->OnPageEvent(std::move(event));
}

void ChromiumPage::Result(WebViewResultHandler done, WebViewResult result) {
    if (sink_)
        sink_->OnResult(std::move(done), std::move(result));
}

void ChromiumPage::Lost(const std::string& why) {
    if (ended_)
        return;
    ended_ = true;
    loading_ = false;
    shotOwed_ = 0;
    if (!sessionId_.empty())
        browser_.Forget(sessionId_);
    // Commands still waiting for the session answer now, as not run.
    auto queued = std::move(queued_);
    queued_.clear();
    for (Queued& command : queued)
        if (command.reply)
            command.reply(json::object(), &why);
    Report({WebPageEvent::Kind::Closed, url_, status_, why});
}

void ChromiumPage::OnBrowserEnded(const std::string& why) {
    Lost(why);
}

void ChromiumPage::Close() {
    sink_ = nullptr;
    if (!ended_ && !targetId_.empty())
        browser_.Send("Target.closeTarget", {{"targetId", targetId_}}, "");
    if (!sessionId_.empty())
        browser_.Forget(sessionId_);
    ended_ = true;
    queued_.clear();
    alive_.reset();
    loading_ = false;
    shotOwed_ = 0;
}

void ChromiumPage::Load(const std::string& url) {
    // Busy from the asking on: the load's start is reported before this answer comes.
    ++inFlight_;
    Command("Page.navigate", {{"url", url}},
            Guarded([this, url](const json& result, const std::string* error) {
                --inFlight_;
                const std::string failure = error ? *error : result.value("errorText", "");
                // Said once per load, whether the network or the navigation noticed first.
                if (!failure.empty() && result.value("loaderId", "") != failedLoader_) {
                    failedLoader_ = result.value("loaderId", "");
                    Report({WebPageEvent::Kind::Error, url, 0, failure});
                }
            }));
}

void ChromiumPage::Evaluate(const std::string& script, WebViewResultHandler done) {
    const std::string identifier = std::to_string(++evaluations_);
    ++inFlight_;
    Command("Runtime.evaluate",
            {{"expression", script}, {"returnByValue", true}, {"userGesture", true}},
            Guarded([this, identifier, done](const json& result, const std::string* error) {
                --inFlight_;
                Result(done, EvaluationResult(result, error, identifier));
            }));
}

void ChromiumPage::AddScript(const std::string& script, WebViewResultHandler done) {
    auto identifier = std::make_shared<std::string>();
    ++inFlight_;
    Command("Page.addScriptToEvaluateOnNewDocument", {{"source", script}},
            Guarded([identifier](const json& result, const std::string*) {
                *identifier = result.value("identifier", std::string());
            }));
    Command("Runtime.evaluate", {{"expression", script}, {"returnByValue", true}},
            Guarded([this, identifier, done](const json& result, const std::string* error) {
                --inFlight_;
                Result(done, EvaluationResult(result, error, *identifier));
            }));
}

void ChromiumPage::GoBack() {
    ++inFlight_;
    Command("Page.getNavigationHistory", json::object(),
            Guarded([this](const json& result, const std::string* error) {
                --inFlight_;
                if (!error)
                    GoBackIn(result);
            }));
}

void ChromiumPage::GoBackIn(const json& history) {
    const int current = history.value("currentIndex", 0);
    const json entries = history.value("entries", json::array());
    if (current < 1 || current >= static_cast<int>(entries.size()) || !entries.is_array())
        return;
    const json& previous = entries[static_cast<size_t>(current - 1)];
    // The blank page every tab starts on is not one the player saw.
    if (current == 1 && previous.value("url", std::string()) == "about:blank")
        return;
    ++inFlight_;
    Command("Page.navigateToHistoryEntry", {{"entryId", previous.value("id", 0)}},
            Guarded([this](const json&, const std::string*) { --inFlight_; }));
}

void ChromiumPage::Stop() {
    Command("Page.stopLoading", json::object());
}

void ChromiumPage::ClearCache() {
    Command("Network.clearBrowserCache", json::object());
}

void ChromiumPage::SetViewport(int width, int height) {
    if (width <= 0 || height <= 0 || (width == width_ && height == height_))
        return;
    width_ = width;
    height_ = height;
    Command("Emulation.setDeviceMetricsOverride",
            {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
    Recast();
}

void ChromiumPage::SetVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    Recast();
}

// The screencast sends pictures of the viewport's size, and only while the page is shown.
void ChromiumPage::Recast() {
    if (casting_)
        Command("Page.stopScreencast", json::object());
    casting_ = visible_ && width_ > 0 && height_ > 0;
    if (casting_)
        Command("Page.startScreencast", {{"format", "jpeg"},
                                         {"quality", 80},
                                         {"maxWidth", width_},
                                         {"maxHeight", height_},
                                         {"everyNthFrame", 1}});
}

void ChromiumPage::Mouse(const WebMouse& mouse) {
    const char* type = mouse.kind == WebMouse::Kind::Press     ? "mousePressed"
                       : mouse.kind == WebMouse::Kind::Release ? "mouseReleased"
                                                               : "mouseMoved";
    json params = {{"type", type},    {"x", mouse.x},
                   {"y", mouse.y},    {"button", "left"},
                   {"clickCount", 1}, {"buttons", mouse.kind == WebMouse::Kind::Release ? 0 : 1}};
    SendInput("Input.dispatchMouseEvent", std::move(params));
}

void ChromiumPage::SendInput(const char* method, json params) {
    ++inputInFlight_;
    Command(method, std::move(params),
            Guarded([this](const json&, const std::string*) { --inputInFlight_; }));
}

void ChromiumPage::InsertText(const std::string& text) {
    SendInput("Input.insertText", {{"text", text}});
}

void ChromiumPage::Backspace() {
    for (const char* type : {"rawKeyDown", "keyUp"})
        SendInput("Input.dispatchKeyEvent", {{"type", type},
                                             {"key", "Backspace"},
                                             {"code", "Backspace"},
                                             {"windowsVirtualKeyCode", 8},
                                             {"nativeVirtualKeyCode", 8}});
}

bool ChromiumPage::Busy() const {
    const bool waiting =
        !ready_ || inFlight_ > 0 || inputInFlight_ > 0 || loading_ || shotOwed_ != 0;
    return !ended_ && waiting && !Silent();
}

bool ChromiumPage::Silent() const {
    return std::chrono::steady_clock::now() - exchanged_ > SilenceLimit();
}

void ChromiumPage::OnEvent(const std::string& method, const json& params) {
    if (ended_)
        return;
    // Pictures keep coming while a page waits for an answer that never will: they are no news
    // of it.
    if (method == "Page.screencastFrame") {
        OnFrame(params);
        return;
    }
    Exchanged();
    if (method == "Fetch.requestPaused")
        OnPaused(params);
    else if (method == "Network.requestWillBeSent")
        OnRequest(params);
    else if (method == "Network.responseReceived")
        OnResponse(params);
    else if (method == "Network.loadingFailed")
        OnFailed(params);
    else if (method == "Page.frameNavigated")
        OnNavigated(params.value("frame", json::object()));
    else if (method == "Page.navigatedWithinDocument" && IsMainFrame(params))
        url_ = params.value("url", url_);
    else if (method == "Page.frameStoppedLoading")
        OnStopped(params);
    else if (method == "Runtime.bindingCalled" && params.value("name", "") == kCloseBinding)
        Report({WebPageEvent::Kind::CloseRequested, url_, status_, ""});
    else if (method == "Inspector.targetCrashed")
        Lost("the page crashed");
    else if (method == "Target.detachedFromTarget" || method == "Inspector.detached")
        Lost("the page was closed");
}

bool ChromiumPage::IsMainFrame(const json& params, const char* key) const {
    return !targetId_.empty() && params.value(key, std::string()) == targetId_;
}

bool ChromiumPage::IsDocumentOfThisLoad(const json& params) const {
    return params.value("type", "") == "Document" && IsMainFrame(params) &&
           params.value("loaderId", "") == loaderId_;
}

void ChromiumPage::OnRequest(const json& params) {
    if (params.value("type", "") != "Document" || !IsMainFrame(params))
        return;
    const std::string loader = params.value("loaderId", "");
    // A redirect keeps its load's loader: one start per load.
    if (loader == loaderId_)
        return;
    loaderId_ = loader;
    // The previous document's screenshot will not come once its document is being replaced.
    shotOwed_ = 0;
    status_ = 0;
    loading_ = true;
    startedUrl_ = params.value("request", json::object()).value("url", "");
    committed_ = false;
    Report({WebPageEvent::Kind::Started, startedUrl_, 0, ""});
}

// Answered at once, outside the game's command queue: the browser holds the request until then.
void ChromiumPage::OnPaused(const json& params) {
    const std::string requestId = params.value("requestId", "");
    const json request = params.value("request", json::object());
    const std::string url = request.value("url", "") + request.value("urlFragment", "");
    const std::string problem = NavigationRule::Refusal(url);
    if (problem.empty()) {
        browser_.Send("Fetch.continueRequest", {{"requestId", requestId}}, sessionId_);
        return;
    }
    browser_.Send("Fetch.failRequest",
                  {{"requestId", requestId}, {"errorReason", "BlockedByClient"}}, sessionId_);
    const bool mainFrame = IsMainFrame(params);
    Log::Warning(std::string("WebView: refused ") + (mainFrame ? "the page's" : "a frame's") +
                 " way to " + HttpUrl::Redacted(url) + ": " + problem);
    if (!mainFrame)
        return;
    // The failure the browser reports next for this load is this refusal, said once.
    failedLoader_ = params.value("networkId", "");
    Report({WebPageEvent::Kind::Refused, url, 0, "refused: " + problem});
}

void ChromiumPage::OnResponse(const json& params) {
    if (IsDocumentOfThisLoad(params))
        status_ = params.value("response", json::object()).value("status", 0);
}

void ChromiumPage::OnFailed(const json& params) {
    // A document's request is known by its load's loader id; the failure names no frame.
    if (params.value("type", "") != "Document" || params.value("requestId", "") != loaderId_ ||
        loaderId_.empty() || params.value("canceled", false) || failedLoader_ == loaderId_)
        return;
    failedLoader_ = loaderId_;
    Report({WebPageEvent::Kind::Error, url_, 0, params.value("errorText", "the load failed")});
}

void ChromiumPage::OnNavigated(const json& frame) {
    if (frame.contains("parentId") || frame.value("id", "") != targetId_)
        return;
    // A page that could not be reached shows the browser's error page; its address stays the
    // one that was asked for.
    url_ = frame.value("unreachableUrl", frame.value("url", url_) + frame.value("urlFragment", ""));
    committed_ = true;
    shotOwed_ = 0;
}

void ChromiumPage::OnStopped(const json& params) {
    if (!IsMainFrame(params) || !loading_)
        return;
    loading_ = false;
    // A load that failed before any document came may commit none: the address shown is then
    // the one that was asked for.
    if (!committed_ && !startedUrl_.empty())
        url_ = startedUrl_;
    Report({WebPageEvent::Kind::Finished, url_, status_, ""});
    if (casting_)
        Photograph();
}

// The screencast's next picture may still be one painted before the page was whole, and a
// page that no longer changes sends none: the loaded page is photographed once. A document
// replaced before its picture came (the page going on by itself) never gets that answer, and
// a late one would show the document that is gone.
void ChromiumPage::Photograph() {
    const uint64_t shot = ++shots_;
    shotOwed_ = shot;
    Command("Page.captureScreenshot", {{"format", "jpeg"}, {"quality", 80}},
            Guarded([this, shot](const json& result, const std::string* error) {
                if (shot != shotOwed_)
                    return;
                shotOwed_ = 0;
                if (!error)
                    ShowPicture(result.value("data", std::string()));
            }));
}

void ChromiumPage::OnFrame(const json& params) {
    // Acknowledged first, so the browser can go on making the next one. Pictures come only to
    // a tab that is set up, and asking for the next is no progress of anything it waits for.
    browser_.Send("Page.screencastFrameAck", {{"sessionId", params.value("sessionId", 0)}},
                  sessionId_);
    if (!casting_)
        return;
    ShowPicture(params.value("data", std::string()));
}

void ChromiumPage::ShowPicture(const std::string& base64) {
    if (base64.empty())
        return;
    undecoded_ = base64;
    ++version_;
}

std::shared_ptr<const Picture> ChromiumPage::Frame() const {
    if (!undecoded_.empty()) {
        // A picture that cannot be read leaves the last good one up.
        if (auto picture = ScreencastDecoder::Decode(undecoded_))
            frame_ = std::move(picture);
        undecoded_.clear();
    }
    return frame_;
}

}  // namespace engine
