#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Support/SocketRead.h"

// A network of the test's own: the calling thread (and every thread and process it starts from
// now on) moves into a fresh network namespace whose loopback is up and also carries kHost, an
// address of the documentation range. A host there is "off the machine" to the code under test,
// yet whatever tries to reach it reaches the test, and nothing can leave: the namespace has no
// other device. The thread goes back to its own network when the object goes.
class OwnNetwork {
  public:
    static constexpr const char* kHost = "192.0.2.1";

    OwnNetwork() {
        original_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        if (original_ < 0 || unshare(CLONE_NEWNET) != 0) {
            problem_ = std::string("cannot make a network namespace: ") + std::strerror(errno);
            return;
        }
        entered_ = true;
        problem_ = SetUpLoopback();
    }
    ~OwnNetwork() {
        if (entered_)
            setns(original_, CLONE_NEWNET);
        if (original_ >= 0)
            close(original_);
    }
    OwnNetwork(const OwnNetwork&) = delete;
    OwnNetwork& operator=(const OwnNetwork&) = delete;

    // Empty when the network is ready.
    const std::string& problem() const { return problem_; }

  private:
    static std::string SetUpLoopback() {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return "no socket for the loopback set-up";
        ifreq up{};
        std::strncpy(up.ifr_name, "lo", IFNAMSIZ - 1);
        bool ok = ioctl(fd, SIOCGIFFLAGS, &up) == 0;
        up.ifr_flags = static_cast<short>(up.ifr_flags | IFF_UP);
        ok = ok && ioctl(fd, SIOCSIFFLAGS, &up) == 0;
        ifreq alias{};
        std::strncpy(alias.ifr_name, "lo:1", IFNAMSIZ - 1);
        auto* address = reinterpret_cast<sockaddr_in*>(&alias.ifr_addr);
        address->sin_family = AF_INET;
        inet_pton(AF_INET, kHost, &address->sin_addr);
        ok = ok && ioctl(fd, SIOCSIFADDR, &alias) == 0;
        inet_pton(AF_INET, "255.255.255.255", &address->sin_addr);
        ok = ok && ioctl(fd, SIOCSIFNETMASK, &alias) == 0;
        const std::string why = ok ? "" : std::string("loopback set-up: ") + std::strerror(errno);
        close(fd);
        return why;
    }

    int original_ = -1;
    bool entered_ = false;
    std::string problem_;
};

// A plain TCP listener on OwnNetwork::kHost that counts who connects and answers each with a
// small page, as any server there would. Whatever it counts reached it over the wire.
class ForeignHost {
  public:
    ForeignHost() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, OwnNetwork::kHost, &address.sin_addr);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, 16) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ForeignHost() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            close(fd_);
    }
    ForeignHost(const ForeignHost&) = delete;
    ForeignHost& operator=(const ForeignHost&) = delete;

    bool listening() const { return port_ != 0; }
    // An address on this host with the given path.
    std::string Url(const std::string& path) const {
        return "http://" + std::string(OwnNetwork::kHost) + ":" + std::to_string(port_) + path;
    }
    int connections() const { return connections_; }
    // The first line of every request that came, in order.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    void Serve() {
        while (!stop_) {
            pollfd waiting{fd_, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++connections_;
            Answer(client);
            close(client);
        }
    }
    void Answer(int client) {
        const std::string request = test_support::ReadRequestHead(client, 1000);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request.substr(0, request.find("\r\n")));
        }
        const std::string page = "<html><body>reached</body></html>";
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                  std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" +
                                  page;
        (void)!write(client, reply.data(), reply.size());
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};
