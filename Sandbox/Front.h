#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Sandbox/RequestFraming.h"

namespace sandbox {

// The sandbox's own listening socket and every connection between its requests. One thread
// reads each request whole (head and body within one deadline) before a worker sees it, so a
// caller that trickles its bytes holds a file descriptor and never a worker, and a plain request
// is served while many such callers hang on.
class Front {
  public:
    struct Settings {
        // Head and body of one request must arrive within this span of its first byte;
        // otherwise 408 and the connection closes.
        std::chrono::milliseconds requestDeadline{10'000};
        // A connection with no request under way closes after this.
        std::chrono::milliseconds idleTimeout{5'000};
        // How long an answer may take to leave.
        std::chrono::milliseconds writeTimeout{10'000};
        size_t workers = 24;
        FramingLimits limits;
    };

    // One whole request for a worker: the connection's socket, its bytes and when the answer
    // must have left.
    struct Request {
        int fd = -1;
        std::string_view bytes;
        std::chrono::steady_clock::time_point writeDeadline;
        // Both ends of the connection, learnt once when it was accepted.
        std::string_view peerIp;
        int peerPort = 0;
        int localPort = 0;
    };
    // Serves one request on a worker thread and writes its answer to the socket; true keeps the
    // connection for its next request.
    using Handler = std::function<bool(const Request&)>;

    // Binds 127.0.0.1:port (0 draws one) and starts serving; throws std::runtime_error when the
    // port cannot be bound.
    Front(int port, Settings settings, Handler handler);
    ~Front();
    Front(const Front&) = delete;
    Front& operator=(const Front&) = delete;

    int Port() const { return port_; }

    // The queue of pending connections the kernel keeps for the listening socket.
    static constexpr int kBacklog = 1024;

  private:
    struct Connection;
    using Time = std::chrono::steady_clock::time_point;

    void Listen(int port);
    void Loop();
    void Accept();
    void ReadFrom(Connection& connection);
    // Looks at what a connection holds: hands a whole request to a worker, refuses a bad one.
    void Frame(const std::shared_ptr<Connection>& connection);
    void Expire(Time now);
    int NextWakeMs(Time now) const;
    void Watch(const std::shared_ptr<Connection>& connection);
    void Drop(int fd);
    void TakeReturned();
    void Work();
    // Serves the connection's request; true keeps the connection.
    bool Serve(Connection& connection);
    // Waits briefly on the connection for the next whole request, while no other connection
    // waits for a worker.
    bool NextRequestArrives(Connection& connection);
    void Return(std::shared_ptr<Connection> connection);

    Settings settings_;
    Handler handler_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    int port_ = 0;
    int lastAcceptError_ = 0;
    // Connections the front thread reads from; only that thread touches them.
    std::unordered_map<int, std::shared_ptr<Connection>> reading_;

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::shared_ptr<Connection>> queue_;
    std::vector<std::shared_ptr<Connection>> returned_;
    bool workersStop_ = false;

    std::thread loop_;
    // Filled by the front's thread before it serves; read only after it has ended.
    std::vector<std::thread> workers_;
};

}  // namespace sandbox
