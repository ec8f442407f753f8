#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A real HTTP server on 127.0.0.1 at an ephemeral port for the tests: the routes a test gives it,
// answers it can hold back until the test lets them go, and a log of every request that reached
// a route, in arrival order. Routes go in before Start() (or through library() while it runs,
// unlogged); the server stops, letting every held answer go first, when it is destroyed.
class TestServer {
  public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // One request as it arrived.
    struct Hit {
        std::string method;
        std::string path;
        // The path with its query, as sent.
        std::string target;
        std::string body;
        httplib::Headers headers;
    };

    TestServer() = default;
    ~TestServer() { Stop(); }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Patterns are the server library's: regular expressions over the whole path.
    TestServer& Get(const std::string& pattern, Handler handler) {
        server_.Get(pattern, Logged(std::move(handler)));
        return *this;
    }
    TestServer& Post(const std::string& pattern, Handler handler) {
        server_.Post(pattern, Logged(std::move(handler)));
        return *this;
    }
    // GET and POST alike.
    TestServer& Any(const std::string& pattern, const Handler& handler) {
        return Get(pattern, handler).Post(pattern, handler);
    }
    // The server library itself, for options a test needs before Start (no-delay, time-outs).
    httplib::Server& library() { return server_; }

    void Start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        if (!thread_.joinable())
            return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        server_.stop();
        thread_.join();
    }

    int Port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string Url(const std::string& path) const { return BaseUrl() + path; }

    // Held answers: from here on, a handler that calls AwaitRelease waits, unanswered, until
    // Release.
    void Hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    // Lets every held answer go.
    void Release() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        changed_.notify_all();
    }
    // For a handler whose answer may be held: waits while held, at most `limit`; true when
    // released (or the server stops), false when the limit ran out.
    bool AwaitRelease(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return !holding_ || stopping_; });
    }
    std::vector<Hit> Hits() const {
        std::lock_guard lock(mutex_);
        return hits_;
    }
    size_t HitCount() const {
        std::lock_guard lock(mutex_);
        return hits_.size();
    }
    size_t HitCount(const std::string& path) const {
        std::lock_guard lock(mutex_);
        size_t count = 0;
        for (const Hit& hit : hits_)
            count += hit.path == path;
        return count;
    }

  private:
    // The log sits in front of each route, where the body has been read.
    Handler Logged(Handler handler) {
        return [this, handler = std::move(handler)](const httplib::Request& req,
                                                    httplib::Response& res) {
            Arrived(req);
            handler(req, res);
        };
    }
    void Arrived(const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        hits_.push_back({req.method, req.path, req.target, req.body, req.headers});
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Hit> hits_;
    bool holding_ = false;
    bool stopping_ = false;
};
