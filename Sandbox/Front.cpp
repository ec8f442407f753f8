#include "Sandbox/Front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "Engine/Core/Log.h"

namespace sandbox {

using SteadyClock = std::chrono::steady_clock;

struct Front::Connection {
    int fd = -1;
    std::string peerIp;
    int peerPort = 0;
    std::string buffer;
    // Set by the framing when a whole request is in the buffer.
    size_t requestLength = 0;
    // When the request under way must be whole, or when an idle connection closes.
    Time deadline;
    bool underWay = false;
    // The caller has sent all it will: its last request is still answered, then it closes.
    bool peerClosed = false;
    // Refused and answered: what the caller still sends is read and dropped until it closes,
    // so its unsent body does not turn the answer into a reset.
    bool lingering = false;
};

namespace {

constexpr size_t kReadBytes = 16u << 10;
constexpr auto kLinger = std::chrono::seconds(2);
// How long a worker that has answered waits on the same connection for its next request before
// it hands the connection back to the front: callers that send right behind an answer are
// served without two trips between threads, which on a busy machine cost more than the
// request. It gives up at once when another connection waits for a worker.
constexpr auto kWorkerLinger = std::chrono::milliseconds(20);

void CloseSocket(int fd) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// A short answer written by the front itself, after which the connection closes.
void Answer(int fd, int status, const std::string& reason) {
    const char* title = status == 408   ? "Request Timeout"
                        : status == 413 ? "Payload Too Large"
                        : status == 431 ? "Request Header Fields Too Large"
                                        : "Bad Request";
    std::string body = "{\"error\":\"" + reason + "\"}";
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + title +
                       "\r\nContent-Type: application/json\r\nConnection: close\r\n"
                       "Content-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n" + body;
    // Best effort: the socket is non-blocking and the answer small.
    [[maybe_unused]] const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

}  // namespace

Front::Front(int port, Settings settings, Handler handler)
    : settings_(settings), handler_(std::move(handler)) {
    Listen(port);
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epollFd_ < 0 || wakeFd_ < 0)
        throw std::runtime_error("Sandbox: cannot start the connection loop");
    for (int fd : {listenFd_, wakeFd_}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event);
    }
    // The front's thread starts the workers itself: a game that runs the sandbox inside itself
    // makes one thread at start, not two dozen. A request waits in the socket's backlog meanwhile.
    loop_ = std::thread([this] {
        for (size_t i = 0; i < settings_.workers; ++i)
            workers_.emplace_back([this] { Work(); });
        Loop();
    });
}

Front::~Front() {
    {
        std::lock_guard lock(mutex_);
        workersStop_ = true;
    }
    ready_.notify_all();
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t woken = ::write(wakeFd_, &one, sizeof one);
    // Every worker has been started once the front's thread is done.
    loop_.join();
    for (auto& worker : workers_)
        worker.join();
    for (auto& connection : returned_)
        CloseSocket(connection->fd);
    for (auto& connection : queue_)
        CloseSocket(connection->fd);
    ::close(listenFd_);
    ::close(epollFd_);
    ::close(wakeFd_);
}

void Front::Listen(int port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t size = sizeof address;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listenFd_, kBacklog) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (listenFd_ >= 0)
            ::close(listenFd_);
        throw std::runtime_error("Sandbox: cannot listen on 127.0.0.1" +
                                 (port ? ":" + std::to_string(port) : std::string()));
    }
    port_ = ntohs(address.sin_port);
}

void Front::Loop() {
    epoll_event events[64];
    while (true) {
        const int count = ::epoll_wait(epollFd_, events, 64, NextWakeMs(SteadyClock::now()));
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listenFd_) {
                Accept();
            } else if (fd == wakeFd_) {
                uint64_t ignored = 0;
                [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &ignored, sizeof ignored);
            } else if (auto it = reading_.find(fd); it != reading_.end()) {
                auto connection = it->second;
                ReadFrom(*connection);
                if (connection->fd >= 0 && !connection->lingering)
                    Frame(connection);
            }
        }
        {
            std::lock_guard lock(mutex_);
            if (workersStop_)
                break;
        }
        TakeReturned();
        Expire(SteadyClock::now());
    }
    for (auto& [fd, connection] : reading_)
        CloseSocket(fd);
    reading_.clear();
}

void Front::Accept() {
    while (true) {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &size,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
                return;
            // Out of descriptors the listening socket stays readable: said once, and tried again
            // a little later rather than at once.
            if (error != lastAcceptError_)
                engine::Log::Warning("Sandbox: cannot accept a connection: " +
                                     std::string(std::strerror(error)));
            lastAcceptError_ = error;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        lastAcceptError_ = 0;
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        char ip[INET_ADDRSTRLEN] = {};
        connection->peerIp = ::inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
        connection->peerPort = ntohs(peer.sin_port);
        Watch(connection);
    }
}

void Front::Watch(const std::shared_ptr<Connection>& connection) {
    connection->underWay = !connection->buffer.empty();
    connection->deadline = SteadyClock::now() + (connection->underWay ? settings_.requestDeadline
                                                                      : settings_.idleTimeout);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = connection->fd;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, connection->fd, &event);
    reading_[connection->fd] = connection;
}

void Front::Drop(int fd) {
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    reading_.erase(fd);
    CloseSocket(fd);
}

void Front::ReadFrom(Connection& connection) {
    char block[kReadBytes];
    while (true) {
        const ssize_t n = ::recv(connection.fd, block, sizeof block, 0);
        // One block a turn, so a caller that keeps sending cannot hold the loop.
        if (n > 0 && connection.lingering)
            return;
        if (n > 0) {
            if (!connection.underWay) {
                connection.underWay = true;
                connection.deadline = SteadyClock::now() + settings_.requestDeadline;
            }
            connection.buffer.append(block, static_cast<size_t>(n));
            // The framing refuses anything past the caps; no need to hold more than that.
            if (connection.buffer.size() >
                settings_.limits.maxHeadBytes + settings_.limits.maxBodyBytes + kReadBytes)
                return;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 && !connection.lingering) {
            connection.peerClosed = true;
            ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, connection.fd, nullptr);
            return;
        }
        const int fd = connection.fd;
        connection.fd = -1;
        Drop(fd);
        return;
    }
}

void Front::Frame(const std::shared_ptr<Connection>& connection) {
    const Framing framing = FrameRequest(connection->buffer, settings_.limits);
    const int fd = connection->fd;
    if (framing.state == Framing::State::NeedMore) {
        if (connection->peerClosed)
            Drop(fd);
        return;
    }
    if (framing.state == Framing::State::Refused) {
        Answer(fd, framing.status, framing.reason);
        if (connection->peerClosed) {
            Drop(fd);
            return;
        }
        ::shutdown(fd, SHUT_WR);
        connection->lingering = true;
        connection->buffer.clear();
        connection->deadline = SteadyClock::now() + kLinger;
        return;
    }
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    reading_.erase(fd);
    connection->requestLength = framing.length;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(connection);
    }
    ready_.notify_one();
}

void Front::Expire(Time now) {
    std::vector<int> late;
    for (const auto& [fd, connection] : reading_)
        if (connection->deadline <= now)
            late.push_back(fd);
    for (int fd : late) {
        if (reading_[fd]->underWay && !reading_[fd]->lingering)
            Answer(fd, 408,
                   "the request did not arrive whole within " +
                       std::to_string(settings_.requestDeadline.count()) + " ms");
        Drop(fd);
    }
}

int Front::NextWakeMs(Time now) const {
    Time next = now + std::chrono::seconds(1);
    for (const auto& [fd, connection] : reading_)
        next = std::min(next, connection->deadline);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
    // Rounded up, so a deadline is not met by a wake one millisecond early.
    return static_cast<int>(std::max<int64_t>(0, wait + 1));
}

void Front::TakeReturned() {
    std::vector<std::shared_ptr<Connection>> back;
    {
        std::lock_guard lock(mutex_);
        back.swap(returned_);
    }
    for (auto& connection : back) {
        Watch(connection);
        // A request sent right behind the last one may be whole already.
        if (connection->underWay)
            Frame(connection);
    }
}

void Front::Work() {
    while (true) {
        std::shared_ptr<Connection> connection;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return workersStop_ || !queue_.empty(); });
            if (workersStop_)
                return;
            connection = std::move(queue_.front());
            queue_.pop_front();
        }
        bool keep = true;
        do {
            keep = Serve(*connection);
            connection->buffer.erase(0, connection->requestLength);
        } while (keep && !connection->peerClosed && NextRequestArrives(*connection));
        if (!keep || connection->peerClosed) {
            CloseSocket(connection->fd);
            continue;
        }
        Return(std::move(connection));
    }
}

bool Front::Serve(Connection& connection) {
    const Request request{connection.fd,
                          std::string_view(connection.buffer).substr(0, connection.requestLength),
                          SteadyClock::now() + settings_.writeTimeout,
                          connection.peerIp,
                          connection.peerPort,
                          port_};
    try {
        return handler_(request);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("Sandbox: a request failed: ") + e.what());
        return false;
    }
}

bool Front::NextRequestArrives(Connection& connection) {
    const Time until = SteadyClock::now() + kWorkerLinger;
    char block[kReadBytes];
    while (true) {
        const Framing framing = FrameRequest(connection.buffer, settings_.limits);
        if (framing.state == Framing::State::Complete) {
            connection.requestLength = framing.length;
            return true;
        }
        {
            std::lock_guard lock(mutex_);
            if (!queue_.empty() || workersStop_)
                return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now())
                .count();
        pollfd in{connection.fd, POLLIN, 0};
        // Refusals, slow callers and closed connections are the front's to handle.
        if (framing.state == Framing::State::Refused || left <= 0 || ::poll(&in, 1, 1) <= 0)
            return false;
        const ssize_t n = ::recv(connection.fd, block, sizeof block, 0);
        if (n <= 0)
            return n < 0 && (errno == EAGAIN || errno == EINTR);
        connection.buffer.append(block, static_cast<size_t>(n));
    }
}

void Front::Return(std::shared_ptr<Connection> connection) {
    {
        std::lock_guard lock(mutex_);
        returned_.push_back(std::move(connection));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t woken = ::write(wakeFd_, &one, sizeof one);
}

}  // namespace sandbox
