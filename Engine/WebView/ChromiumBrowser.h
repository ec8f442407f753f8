#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Engine/WebView/ChromiumProcess.h"
#include "Engine/WebView/DevToolsPipe.h"
#include "Engine/WebView/WebPage.h"

namespace engine {

class ChromiumPage;

// One headless browser for the whole program, driven over its DevTools pipe: started when the
// first page is wanted, ended when the program ends. Each page is a tab of its own, reached
// through a flattened session.
class ChromiumBrowser : public WebBrowser {
  public:
    // The answer to a command: its result, or the browser's error (then result is empty).
    using Reply = std::function<void(const nlohmann::json& result, const std::string* error)>;

    ChromiumBrowser();
    ~ChromiumBrowser() override;
    ChromiumBrowser(const ChromiumBrowser&) = delete;
    ChromiumBrowser& operator=(const ChromiumBrowser&) = delete;

    static std::shared_ptr<ChromiumBrowser> Shared();
    // Which program to start: a path or a name on PATH; empty for the usual search. The
    // environment variable COINSTACK_BROWSER says the same when this is not called.
    static void SetExecutable(std::string program);

    std::unique_ptr<WebPage> OpenPage(WebPageSink& sink) override;
    void Pump() override;
    // Starts the browser when it is not running; false when none is installed or it failed.
    bool Available() override;
    // Starting; what pages still wait for is their own business (the spare tab's is nobody's).
    bool Busy() const override { return starting_; }
    void Wait(int timeoutMs) override { pipe_.WaitReadable(timeoutMs); }

    // Sends a command (to a page's session when sessionId is not empty).
    void Send(const std::string& method, nlohmann::json params, const std::string& sessionId,
              Reply reply = {});
    void Listen(const std::string& sessionId, ChromiumPage* page);
    // The session's page is gone: answers still owed to it will never come and are dropped.
    void Forget(const std::string& sessionId);
    // Pumps until done() or timeoutMs passed, waiting on the pipe in between: for tests and
    // measurements, never for the game's frames.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
    // Ends the browser now (it starts again when next wanted).
    void Shutdown();
    // Drives a browser that is already running through its DevTools pipe's ends (reading
    // readFd, writing writeFd) in place of starting one: a stand-in that plays the browser.
    void Connect(int readFd, int writeFd);

    pid_t pid() const { return process_.pid(); }
    const std::string& profile() const { return process_.profile(); }
    bool running() const { return pipe_.open(); }

  private:
    bool Start();
    void Begin(int readFd, int writeFd);
    void Dispatch(const std::string& text);
    void DispatchEvent(const std::string& method, const nlohmann::json& message);
    void Ended(const std::string& why);
    void EndAll(const std::string& why);

    ChromiumProcess process_;
    DevToolsPipe pipe_;
    std::string executable_;
    bool failed_ = false;
    bool starting_ = false;
    uint64_t nextId_ = 1;
    struct Pending {
        std::string sessionId;
        Reply reply;
    };
    std::map<uint64_t, Pending> replies_;
    std::map<std::string, ChromiumPage*> sessions_;
    // A tab made and set up ahead of need: most of the time to a page's first picture is the
    // making of its tab.
    std::unique_ptr<ChromiumPage> spare_;
};

}  // namespace engine
