#pragma once

#include <poll.h>
#include <unistd.h>

#include <string>

namespace test_support {

// What a loopback peer of a test has read of a request up to the end of its head, waiting at most
// waitMs for each read: the head alone is all these peers answer on.
inline std::string ReadRequestHead(int client, int waitMs) {
    std::string head;
    char buffer[4096];
    pollfd readable{client, POLLIN, 0};
    while (head.find("\r\n\r\n") == std::string::npos && poll(&readable, 1, waitMs) > 0) {
        const ssize_t got = read(client, buffer, sizeof buffer);
        if (got <= 0)
            break;
        head.append(buffer, static_cast<size_t>(got));
    }
    return head;
}

}  // namespace test_support
