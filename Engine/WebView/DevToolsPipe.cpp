#include "Engine/WebView/DevToolsPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

void MakeNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

void DevToolsPipe::Open(int readFd, int writeFd) {
    Close();
    readFd_ = readFd;
    writeFd_ = writeFd;
    MakeNonBlocking(readFd_);
    MakeNonBlocking(writeFd_);
    // A browser that died must show up as a failed write, not end this process.
    signal(SIGPIPE, SIG_IGN);
}

void DevToolsPipe::Send(const std::string& message) {
    if (writeFd_ < 0)
        return;
    outgoing_.append(message);
    outgoing_.push_back('\0');
    Flush();
}

bool DevToolsPipe::Flush() {
    if (writeFd_ < 0)
        return false;
    while (sent_ < outgoing_.size()) {
        const ssize_t n = write(writeFd_, outgoing_.data() + sent_, outgoing_.size() - sent_);
        if (n > 0) {
            sent_ += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // The browser stopped reading, most likely because it quit; what it wrote before may
        // still wait in the other pipe, so only this side is given up and the reader learns
        // the end from the read side.
        CloseWriting();
        return false;
    }
    if (sent_ == outgoing_.size()) {
        outgoing_.clear();
        sent_ = 0;
    }
    return true;
}

bool DevToolsPipe::Read(std::vector<std::string>& out) {
    if (readFd_ < 0)
        return false;
    bool ended = false;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(readFd_, buffer, sizeof buffer);
        if (n > 0) {
            incoming_.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN only means that the pipe is empty for now. A return of 0 is the end of input, and
        // other errors count as one too.
        ended = !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
        break;
    }
    size_t start = 0;
    for (size_t end; (end = incoming_.find('\0', start)) != std::string::npos; start = end + 1)
        out.emplace_back(incoming_, start, end - start);
    // Bytes after the last NUL begin an unfinished message and stay for the next Read: of
    // "a\0b\0c", a and b go out and c remains.
    incoming_.erase(0, start);
    if (incoming_.size() > kMaxMessage)
        ended = true;
    if (ended)
        Close();
    return !ended;
}

bool DevToolsPipe::WaitReadable(int timeoutMs) const {
    if (readFd_ < 0)
        return false;
    pollfd fd{readFd_, POLLIN, 0};
    // A hangup also makes poll return more than 0, so the caller goes on to Read and learns of the
    // end there.
    return poll(&fd, 1, timeoutMs) > 0;
}

void DevToolsPipe::CloseWriting() {
    if (writeFd_ >= 0)
        close(writeFd_);
    writeFd_ = -1;
    outgoing_.clear();
    sent_ = 0;
}

void DevToolsPipe::Close() {
    CloseWriting();
    if (readFd_ >= 0)
        close(readFd_);
    readFd_ = -1;
    incoming_.clear();
}

}  // namespace engine
