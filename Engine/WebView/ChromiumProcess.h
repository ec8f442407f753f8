#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace engine {

// The browser's process: found on the machine, started with its DevTools pipe on fds 3 (it
// reads) and 4 (it writes) and a profile folder of its own, and ended with everything it started.
// Should this process die without ending it, the browser sees its pipe close and quits, and the
// kernel sends it SIGKILL as well.
class ChromiumProcess {
  public:
    ChromiumProcess() = default;
    ~ChromiumProcess() { Stop(); }
    ChromiumProcess(const ChromiumProcess&) = delete;
    ChromiumProcess& operator=(const ChromiumProcess&) = delete;

    // The browser to start: `preferred` when it names a program, else the first headless shell
    // or Chromium found in the usual places or on PATH; "" when there is none.
    static std::string FindExecutable(const std::string& preferred);
    // The command line the browser gets (after its program name).
    static std::vector<std::string> Arguments(const std::string& profile);

    // False, with the reason, when the profile folder, the pipes or the process cannot be made.
    bool Start(const std::string& executable, std::string& problem);
    // Closes the pipe, waits a moment for the browser to quit, kills what is left of it and
    // removes its profile folder.
    void Stop();
    // False once the browser's process has ended (reaped here).
    bool Running();

    // The ends of the pipe this side keeps; -1 when not started. The caller takes them over
    // (TakeFds) to read and write.
    void TakeFds(int& readFd, int& writeFd);
    pid_t pid() const { return pid_; }
    const std::string& profile() const { return profile_; }

  private:
    bool Spawn(const std::string& executable, std::string& problem);
    void RemoveProfile();

    pid_t pid_ = -1;
    bool reaped_ = false;
    int readFd_ = -1, writeFd_ = -1;
    std::string profile_;
};

}  // namespace engine
