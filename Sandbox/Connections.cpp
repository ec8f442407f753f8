#include "Sandbox/Connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <system_error>

namespace sandbox {
namespace {

int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// Calls back with every connected socket of this process and its local and peer ports.
void EachConnectedSocket(const std::function<bool(int fd, int local, int peer)>& visit) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
            continue;
        if (!visit(fd, PortOf(local), PortOf(peer)))
            return;
    }
}

}  // namespace

int FindConnection(int localPort, int remotePort) {
    int found = -1;
    EachConnectedSocket([&](int fd, int local, int peer) {
        if (local != localPort || peer != remotePort)
            return true;
        found = fd;
        return false;
    });
    return found;
}

void ResetConnection(int localPort, int remotePort) {
    const int fd = FindConnection(localPort, remotePort);
    if (fd < 0)
        return;
    linger abrupt{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    // Putting a fresh socket in the descriptor's place closes the connection (with a reset,
    // given the linger above) while the server's descriptor stays valid until it closes it.
    const int stand_in = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (stand_in < 0) {
        shutdown(fd, SHUT_RDWR);
        return;
    }
    dup2(stand_in, fd);
    close(stand_in);
}

void ShutdownConnections(int localPort) {
    EachConnectedSocket([&](int fd, int local, int) {
        if (local == localPort)
            shutdown(fd, SHUT_RDWR);
        return true;
    });
}

}  // namespace sandbox
