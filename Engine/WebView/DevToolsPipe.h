#pragma once

#include <string>
#include <vector>

namespace engine {

// The browser's DevTools pipe: JSON messages ended by a NUL byte each way. Both ends are
// non-blocking: Send writes what fits now and keeps the rest for Flush, Read takes what has
// come without waiting.
class DevToolsPipe {
  public:
    DevToolsPipe() = default;
    ~DevToolsPipe() { Close(); }
    DevToolsPipe(const DevToolsPipe&) = delete;
    DevToolsPipe& operator=(const DevToolsPipe&) = delete;

    // Takes over both fds (closing any it had).
    void Open(int readFd, int writeFd);
    void Send(const std::string& message);
    // False once the other end stopped reading: the writing side is then closed and what is
    // sent is dropped, while Read still takes what the other end wrote before.
    bool Flush();
    // Appends every whole message that has come; false once the other end closed or the pipe
    // broke (messages that came before still go to out).
    bool Read(std::vector<std::string>& out);
    // Waits at most timeoutMs for something to read (or the end).
    bool WaitReadable(int timeoutMs) const;
    bool open() const { return readFd_ >= 0; }
    void Close();

    // A message longer than this is not from a sane browser: the pipe is given up.
    static constexpr size_t kMaxMessage = 256u << 20;

  private:
    void CloseWriting();

    int readFd_ = -1, writeFd_ = -1;
    std::string incoming_;
    std::string outgoing_;
    size_t sent_ = 0;
};

}  // namespace engine
