#include "Engine/WebView/ChromiumProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Engine/Core/Log.h"
#include "Engine/WebView/ProfileFolders.h"

namespace engine {
namespace {

// Debian's launchers in /usr/bin are shell scripts that run these as their child: started
// directly, the browser is the process that the pipe and the death signal belong to.
constexpr const char* kKnownPrograms[] = {
    "/usr/lib/chromium/chromium-headless-shell",
    "/usr/lib/chromium/chromium",
};
constexpr const char* kProgramNames[] = {"chromium-headless-shell", "chromium", "chromium-browser"};

bool Executable(const std::string& path) {
    return !path.empty() && access(path.c_str(), X_OK) == 0 && !std::filesystem::is_directory(path);
}

std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && Executable(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

// A process of the group that still runs; the dead wait only for their parent to reap them.
bool GroupAlive(pid_t group) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat))
            continue;
        // pid (comm) state ppid pgrp ...; the name may hold spaces and parentheses.
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0, processGroup = 0;
        if (fields >> state >> parent >> processGroup && processGroup == group && state != 'Z')
            return true;
    }
    return false;
}

// In the child between fork and exec only async-signal-safe calls are allowed.
[[noreturn]] void RunChild(int childRead, int childWrite, pid_t parent, const char* program,
                           char* const* argv, char* const* envp) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(111);
    setpgid(0, 0);
    // Lifted above the fds they go to, so the moves below cannot overwrite one another.
    const int readHigh = fcntl(childRead, F_DUPFD, 10);
    const int writeHigh = fcntl(childWrite, F_DUPFD, 10);
    const int devNull = open("/dev/null", O_RDWR);
    if (readHigh < 0 || writeHigh < 0 || devNull < 0 || dup2(devNull, 0) < 0 ||
        dup2(devNull, 1) < 0 || dup2(devNull, 2) < 0 || dup2(readHigh, 3) < 0 ||
        dup2(writeHigh, 4) < 0)
        _exit(112);
    close_range(5, ~0U, 0);
    execve(program, argv, envp);
    _exit(127);
}

}  // namespace

std::string ChromiumProcess::FindExecutable(const std::string& preferred) {
    if (!preferred.empty())
        return Executable(preferred) ? preferred : OnPath(preferred);
    for (const char* known : kKnownPrograms)
        if (Executable(known))
            return known;
    for (const char* name : kProgramNames)
        if (std::string found = OnPath(name); !found.empty())
            return found;
    return {};
}

std::vector<std::string> ChromiumProcess::Arguments(const std::string& profile) {
    std::vector<std::string> args = {
        "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--disable-quic",
        // Going back loads the page again, so it reports its start and finish like any load.
        "--disable-features=BackForwardCache", "--mute-audio", "--hide-scrollbars",
        "--remote-debugging-pipe", "--user-data-dir=" + profile};
    // The browser's own sandbox refuses to run as root.
    if (geteuid() == 0)
        args.emplace_back("--no-sandbox");
    return args;
}

bool ChromiumProcess::Start(const std::string& executable, std::string& problem) {
    Stop();
    // A run that was killed could not remove its folder: the next one does.
    profile_folders::SweepAbandoned();
    profile_ = profile_folders::Make(problem);
    if (profile_.empty())
        return false;
    if (!Spawn(executable, problem)) {
        RemoveProfile();
        return false;
    }
    return true;
}

bool ChromiumProcess::Spawn(const std::string& executable, std::string& problem) {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        problem = std::string("no pipe: ") + strerror(errno);
        return false;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        problem = std::string("no pipe: ") + strerror(errno);
        close(toChild[0]);
        close(toChild[1]);
        return false;
    }
    std::vector<std::string> args = Arguments(profile_);
    args.insert(args.begin(), executable);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Its home is the profile too, so nothing it writes outlives the run.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0)
            env.emplace_back(*e);
    env.push_back("HOME=" + profile_);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0)
        RunChild(toChild[0], fromChild[1], parent, executable.c_str(), argv.data(), envp.data());
    close(toChild[0]);
    close(fromChild[1]);
    if (child < 0) {
        problem = std::string("cannot start the browser: ") + strerror(errno);
        close(toChild[1]);
        close(fromChild[0]);
        return false;
    }
    pid_ = child;
    reaped_ = false;
    writeFd_ = toChild[1];
    readFd_ = fromChild[0];
    return true;
}

void ChromiumProcess::TakeFds(int& readFd, int& writeFd) {
    readFd = readFd_;
    writeFd = writeFd_;
    readFd_ = writeFd_ = -1;
}

bool ChromiumProcess::Running() {
    if (pid_ <= 0 || reaped_)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_)
        reaped_ = true;
    return !reaped_;
}

void ChromiumProcess::Stop() {
    if (readFd_ >= 0)
        close(readFd_);
    if (writeFd_ >= 0)
        close(writeFd_);
    readFd_ = writeFd_ = -1;
    if (pid_ > 0) {
        // With its pipe closed the browser quits by itself, in a few tens of milliseconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (Running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Its helpers share its process group; one still alive could write into the profile
        // after it was removed.
        kill(-pid_, SIGKILL);
        if (!reaped_)
            waitpid(pid_, nullptr, 0);
        const auto groupDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (GroupAlive(pid_) && std::chrono::steady_clock::now() < groupDeadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pid_ = -1;
    }
    RemoveProfile();
}

void ChromiumProcess::RemoveProfile() {
    if (profile_.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(profile_, error);
    // A helper that was still writing may have put a file back in the meantime.
    if (std::filesystem::exists(profile_))
        std::filesystem::remove_all(profile_, error);
    if (error)
        Log::Warning("The browser's profile folder " + profile_ +
                     " could not be removed: " + error.message());
    profile_.clear();
}

}  // namespace engine
