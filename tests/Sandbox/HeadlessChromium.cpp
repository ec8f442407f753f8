/*
 * Starts Chromium as a child process and drives it with JSON messages over two pipes. The
 * constructor forks, wires the pipes up and attaches to one page; after that every command goes
 * through Call, which sends a numbered message and waits in Receive for the reply with the same
 * number. Evaluate, Navigate and WaitFor are built on Call. The id counter and the read buffer are
 * shared without locks and Receive drops whatever it is not waiting for, so one object serves one
 * thread and one command at a time.
 */
#include "HeadlessChromium.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace sandbox_test {
namespace {

// Runs in the forked child and does not return: either execv replaces the process or _exit ends
// it.
[[noreturn]] void RunBrowser(const std::string& binary, const std::filesystem::path& profile,
                             int commands, int replies) {
    // Moved out of the way first, so the two dup2 calls below cannot close each other's source.
    const int in = fcntl(commands, F_DUPFD, 10);
    const int out = fcntl(replies, F_DUPFD, 10);
    // The pipes were opened close-on-exec, but a descriptor made by dup2 does not inherit that
    // flag, so 3 and 4 survive execv.
    dup2(in, 3);
    dup2(out, 4);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    // Drops the spare copies and whatever the test process had open. A listening socket kept by
    // the browser, for instance, would hold its port after the server had closed it.
    for (int fd = 5; fd < 1024; ++fd)
        close(fd);
    // Kept in a named string because args stores bare pointers, which must stay valid until execv.
    const std::string profileFlag = "--user-data-dir=" + profile.string();
    std::vector<const char*> args = {binary.c_str(),
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--disable-quic",
                                     "--remote-debugging-pipe",
                                     profileFlag.c_str()};
    // Chromium refuses to start as root unless its sandbox is turned off.
    if (geteuid() == 0)
        args.push_back("--no-sandbox");
    args.push_back("about:blank");
    args.push_back(nullptr);
    execv(binary.c_str(), const_cast<char* const*>(args.data()));
    // Reached only when execv failed. _exit skips the exit handlers and stream buffers copied from
    // the test process, which exit would run and flush a second time.
    _exit(127);
}

}  // namespace

std::string HeadlessChromium::Find() {
    for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (access(candidate, X_OK) == 0)
            return candidate;
    return {};
}

HeadlessChromium::HeadlessChromium(const std::string& binary,
                                   const std::filesystem::path& profile) {
    int commands[2], replies[2];
    if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(replies, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipes for the browser");
    pid_ = fork();
    if (pid_ == 0)
        RunBrowser(binary, profile, commands[0], replies[1]);
    // The parent must give up the child's ends. If it kept the write end of replies, a browser
    // that died would never show as end of file in Receive.
    close(commands[0]);
    close(replies[1]);
    toBrowser_ = commands[1];
    fromBrowser_ = replies[0];
    // These two calls pass false because session_ is still empty. With flatten set, later messages
    // name the page by a sessionId at their top level, which Call adds.
    const auto target = Call("Target.createTarget", {{"url", "about:blank"}}, false);
    const auto attached =
        Call("Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}}, false);
    session_ = attached["sessionId"];
}

HeadlessChromium::~HeadlessChromium() {
    try {
        // Sent without waiting for a reply. Errors are swallowed because a destructor must not
        // throw, and the browser may already be gone.
        Send({{"id", ++nextId_}, {"method", "Browser.close"}});
    } catch (const std::exception&) {
    }
    close(toBrowser_);
    close(fromBrowser_);
    // Gives the browser about 2 seconds, 100 waits of 20 ms, to leave by itself before it is
    // killed. Either way waitpid collects it, so no zombie remains.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

void HeadlessChromium::Send(const nlohmann::json& message) {
    // The NUL marks the end of the message. It cannot occur inside, because dump writes control
    // characters as escapes.
    const std::string text = message.dump() + '\0';
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = write(toBrowser_, text.data() + sent, text.size() - sent);
        if (n <= 0)
            throw std::runtime_error("the browser stopped reading");
        sent += static_cast<size_t>(n);
    }
}

nlohmann::json HeadlessChromium::Receive(int id) {
    // One deadline covers the whole wait, so a stream of unrelated events cannot extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        // Takes every complete message out of buffer_ before reading more; an unfinished one stays
        // there until its NUL arrives. Events carry no id, so they read as -1, never match and are
        // dropped.
        for (size_t end; (end = buffer_.find('\0')) != std::string::npos;) {
            auto message = nlohmann::json::parse(buffer_.substr(0, end), nullptr, false);
            buffer_.erase(0, end + 1);
            if (message.is_object() && message.value("id", -1) == id)
                return message;
        }
        pollfd ready{fromBrowser_, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            throw std::runtime_error("the browser did not answer");
        char chunk[65536];
        const ssize_t n = read(fromBrowser_, chunk, sizeof chunk);
        if (n <= 0)
            throw std::runtime_error("the browser closed its pipe");
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

nlohmann::json HeadlessChromium::Call(const std::string& method, nlohmann::json params,
                                      bool onPage) {
    const int id = ++nextId_;
    nlohmann::json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (onPage)
        message["sessionId"] = session_;
    Send(message);
    auto reply = Receive(id);
    if (reply.contains("error"))
        throw std::runtime_error(method + ": " + reply["error"].dump());
    return reply["result"];
}

nlohmann::json HeadlessChromium::Evaluate(const std::string& expression) {
    const auto result =
        Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
    // A script error arrives as a successful reply with exceptionDetails, so Call does not catch
    // it. An undefined result has no value and becomes null.
    if (result.contains("exceptionDetails"))
        throw std::runtime_error("the page raised: " + result["exceptionDetails"].dump());
    return result["result"].value("value", nlohmann::json());
}

void HeadlessChromium::Navigate(const std::string& url) {
    // The reply does not wait for the page to finish loading, so follow this with WaitFor.
    Call("Page.navigate", {{"url", url}});
}

bool HeadlessChromium::WaitFor(const std::string& expression, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            // Only a JSON true counts; 1 or a non-empty string does not. The limit is checked
            // between tries, so one slow Evaluate can overrun it.
            if (Evaluate(expression) == true)
                return true;
        } catch (const std::runtime_error&) {
            // A page being replaced has no context to evaluate in for a moment.
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

}  // namespace sandbox_test
