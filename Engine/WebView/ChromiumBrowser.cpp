/*
 * Runs one browser process and exchanges JSON messages with it over a pipe. Send numbers each
 * command and files its reply in replies_; Pump reads what has arrived, and Dispatch matches
 * answers to replies_ by id and passes events to the page listed in sessions_. Nothing is
 * delivered unless Pump is called, directly or through PumpUntil. The browser is started by the
 * first Available or OpenPage, and when it ends or is shut down, EndAll answers the waiting
 * replies with an error and tells the listed pages.
 */
#include "Engine/WebView/ChromiumBrowser.h"

#include <chrono>
#include <cstdlib>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/WebView/ChromiumPage.h"

namespace engine {
namespace {

std::string& ExecutableSetting() {
    static std::string program;
    return program;
}

std::string WantedProgram() {
    // A program set through SetExecutable wins over the environment variable; when neither names
    // one, FindExecutable gets an empty string.
    if (!ExecutableSetting().empty())
        return ExecutableSetting();
    const char* fromEnvironment = std::getenv("COINSTACK_BROWSER");
    return fromEnvironment ? fromEnvironment : "";
}

}  // namespace

ChromiumBrowser::ChromiumBrowser() = default;

ChromiumBrowser::~ChromiumBrowser() {
    Shutdown();
}

std::shared_ptr<ChromiumBrowser> ChromiumBrowser::Shared() {
    static const auto browser = std::make_shared<ChromiumBrowser>();
    return browser;
}

void ChromiumBrowser::SetExecutable(std::string program) {
    ExecutableSetting() = std::move(program);
}

bool ChromiumBrowser::Available() {
    if (pipe_.open())
        return true;
    // A failed start is remembered, so later calls do not search and warn again until Connect
    // clears the flag. A browser that ends after it has started leaves the flag unset, and the
    // next call starts a new one.
    if (failed_)
        return false;
    return Start();
}

bool ChromiumBrowser::Start() {
    executable_ = ChromiumProcess::FindExecutable(WantedProgram());
    if (executable_.empty()) {
        failed_ = true;
        Log::Warning(
            "WebView: no browser found (install chromium-headless-shell or chromium, or "
            "name one in COINSTACK_BROWSER); pages open in the system browser instead");
        return false;
    }
    std::string problem;
    if (!process_.Start(executable_, problem)) {
        failed_ = true;
        Log::Warning("WebView: the browser " + executable_ + " did not start: " + problem);
        return false;
    }
    int readFd = -1, writeFd = -1;
    process_.TakeFds(readFd, writeFd);
    Begin(readFd, writeFd);
    return true;
}

void ChromiumBrowser::Connect(int readFd, int writeFd) {
    // Ends a running browser first, so its waiting replies and pages are told before the new pipe
    // takes over.
    Shutdown();
    failed_ = false;
    Begin(readFd, writeFd);
}

void ChromiumBrowser::Begin(int readFd, int writeFd) {
    pipe_.Open(readFd, writeFd);
    // Stays true until the version request is answered, which is how Ended tells a browser that
    // quit while starting from one that ended later.
    starting_ = true;
    // Made ahead of need and without a sink; OpenPage hands it out and puts a new one in its
    // place.
    spare_ = std::make_unique<ChromiumPage>(*this, nullptr);
    Send("Browser.getVersion", nlohmann::json::object(), "",
         [this](const nlohmann::json& result, const std::string* error) {
             starting_ = false;
             if (!error)
                 Log::Info("WebView: " + result.value("product", std::string("browser")) +
                           " started");
         });
}

std::unique_ptr<WebPage> ChromiumBrowser::OpenPage(WebPageSink& sink) {
    if (!Available())
        return nullptr;
    std::unique_ptr<ChromiumPage> page = std::move(spare_);
    // A spare that is no longer fresh is replaced by a page made for this sink.
    if (page && page->Fresh())
        page->SetSink(sink);
    else
        page = std::make_unique<ChromiumPage>(*this, &sink);
    spare_ = std::make_unique<ChromiumPage>(*this, nullptr);
    return page;
}

void ChromiumBrowser::Send(const std::string& method, nlohmann::json params,
                           const std::string& sessionId, Reply reply) {
    if (!pipe_.open()) {
        if (reply) {
            // An empty object, as for an error the browser answers, so a reply reads its
            // members the one way.
            const std::string error = "the browser is not running";
            // Runs before Send returns, so a caller must have its state ready before it sends.
            reply(nlohmann::json::object(), &error);
        }
        return;
    }
    const uint64_t id = nextId_++;
    nlohmann::json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (!sessionId.empty())
        message["sessionId"] = sessionId;
    // Without a reply nothing is filed, and Dispatch drops the answer because its id is not found.
    if (reply)
        replies_.emplace(id, Pending{sessionId, std::move(reply)});
    // The replace handler swaps invalid UTF-8 for the replacement character, where the default one
    // would throw.
    pipe_.Send(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void ChromiumBrowser::Listen(const std::string& sessionId, ChromiumPage* page) {
    sessions_[sessionId] = page;
}

void ChromiumBrowser::Forget(const std::string& sessionId) {
    sessions_.erase(sessionId);
    const std::string why = "the page is gone";
    // The replies are moved out of the map before any runs, because a reply may call Send or
    // Forget and change replies_ during the loop.
    std::vector<Reply> dropped;
    for (auto it = replies_.begin(); it != replies_.end();) {
        if (it->second.sessionId == sessionId) {
            dropped.push_back(std::move(it->second.reply));
            it = replies_.erase(it);
        } else {
            ++it;
        }
    }
    for (Reply& reply : dropped)
        reply(nlohmann::json::object(), &why);
}

void ChromiumBrowser::Pump() {
    if (!pipe_.open())
        return;
    pipe_.Flush();
    std::vector<std::string> messages;
    // When the pipe has closed, the messages read up to then are still dispatched before Ended is
    // called.
    const bool open = pipe_.Read(messages);
    // A member of another type than expected raises in the JSON library; one such message must
    // not take the messages after it, or the frame's other deliveries, along.
    for (const std::string& text : messages) {
        try {
            Dispatch(text);
        } catch (const nlohmann::json::exception& e) {
            Log::Warning(
                std::string("WebView: the browser sent a message of an unexpected shape (") +
                e.what() + "); ignored");
        }
    }
    if (!open)
        Ended("the browser ended");
}

bool ChromiumBrowser::PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Pump();
        // Tested after a pump and before the clock, so a timeout of 0 still gets one pump and one
        // test.
        if (done())
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || !pipe_.open())
            return done();
        // Waits at most 50 ms at a time: with 120 ms left it sleeps up to 50, then pumps and asks
        // done again, which also catches a condition met by something other than a message.
        pipe_.WaitReadable(static_cast<int>(std::min<long long>(left, 50)));
    }
}

void ChromiumBrowser::Dispatch(const std::string& text) {
    // With exceptions turned off, a text that does not parse gives a discarded value, which fails
    // the object test below.
    const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object()) {
        Log::Warning("WebView: the browser sent something that is not JSON; ignored");
        return;
    }
    // A message with an unsigned id is the answer to a command; others are treated as events.
    if (const auto id = message.find("id"); id != message.end() && id->is_number_unsigned()) {
        const auto it = replies_.find(id->get<uint64_t>());
        if (it == replies_.end())
            return;
        // Taken out of the map before it runs, since the reply may send further commands or end
        // the browser, and either changes replies_.
        Reply reply = std::move(it->second.reply);
        replies_.erase(it);
        static const nlohmann::json kEmpty = nlohmann::json::object();
        const auto error = message.find("error");
        if (error != message.end()) {
            const std::string text = error->is_object()
                                         ? error->value("message", std::string("failed"))
                                         : std::string("failed");
            reply(kEmpty, &text);
            return;
        }
        const auto result = message.find("result");
        reply(result != message.end() ? *result : kEmpty, nullptr);
        return;
    }
    const auto method = message.find("method");
    if (method != message.end() && method->is_string())
        DispatchEvent(method->get<std::string>(), message);
}

void ChromiumBrowser::DispatchEvent(const std::string& method, const nlohmann::json& message) {
    static const nlohmann::json kEmpty = nlohmann::json::object();
    const auto paramsIt = message.find("params");
    const nlohmann::json& params =
        paramsIt != message.end() && paramsIt->is_object() ? *paramsIt : kEmpty;
    std::string session = message.value("sessionId", std::string());
    // This event names the detached session in its params, so the page is looked up by that id and
    // not by the message's own.
    if (method == "Target.detachedFromTarget")
        session = params.value("sessionId", std::string());
    const auto page = sessions_.find(session);
    if (session.empty() || page == sessions_.end())
        return;
    page->second->OnEvent(method, params);
}

void ChromiumBrowser::Ended(const std::string& why) {
    // Only a quit during the start sets failed_, which keeps Available from starting the same
    // program over and over.
    if (starting_) {
        failed_ = true;
        Log::Warning("WebView: the browser " + executable_ + " quit while starting");
    } else {
        Log::Warning("WebView: " + why);
    }
    EndAll(why);
}

void ChromiumBrowser::Shutdown() {
    // A process can still be there after its pipe has closed, so either one is reason enough to
    // clean up.
    if (pipe_.open() || process_.pid() > 0)
        EndAll("the browser was ended");
}

void ChromiumBrowser::EndAll(const std::string& why) {
    // Closed before the callbacks run, so a Send from one of them is answered with an error at
    // once and files nothing in replies_.
    pipe_.Close();
    process_.Stop();
    starting_ = false;
    // Both maps are emptied into locals, so callbacks that reach Send, Listen or Forget do not
    // disturb the loops; the clear is needed because a moved-from map has no guaranteed contents.
    auto replies = std::move(replies_);
    replies_.clear();
    for (auto& [id, pending] : replies)
        pending.reply(nlohmann::json::object(), &why);
    auto sessions = std::move(sessions_);
    sessions_.clear();
    for (auto& [id, page] : sessions)
        page->OnBrowserEnded(why);
    // Released last, because the spare may be among the sessions told above, and those are plain
    // pointers that do not keep it alive.
    spare_.reset();
}

}  // namespace engine
