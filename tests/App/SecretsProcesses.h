#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProcessRun.h"

// coinstack-sandbox as a child process, its output and log kept in files.
class SandboxProcess {
  public:
    SandboxProcess(const std::filesystem::path& dataDir, const std::filesystem::path& keys,
                   const std::filesystem::path& logs, const std::vector<std::string>& faults);
    ~SandboxProcess() { Stop(); }
    SandboxProcess(const SandboxProcess&) = delete;
    SandboxProcess& operator=(const SandboxProcess&) = delete;

    // The address it prints once it listens (and has written its keys file); empty if it never
    // does within a few seconds.
    std::string WaitForAddress() const;
    // Asks it to end as a server is asked (SIGTERM) and gives its exit status.
    int Stop();
    std::string Output() const;
    std::string Log() const;

  private:
    std::filesystem::path out_, err_;
    pid_t pid_ = -1;
};

// The game reading its script from a pipe, so that it waits, alive, once the lines sent so far
// are done: its files can then be read as they are while it runs (the settings' WAL and shared
// memory included). Its temporary folder is the one given, so what it or its browser keeps
// there can be read too.
class LiveGame {
  public:
    // Its output and log go to logs + ".out" and logs + ".err".
    LiveGame(const std::vector<std::string>& args, const std::filesystem::path& temporary,
             const std::filesystem::path& logs);
    ~LiveGame();
    LiveGame(const LiveGame&) = delete;
    LiveGame& operator=(const LiveGame&) = delete;

    void Send(const std::string& lines);
    // Waits (real time) until the output holds that many lines that contain the text, or the
    // game ended; true if they are there.
    bool WaitForLines(const std::string& text, size_t count, double seconds);
    // What it printed so far.
    std::string Output() const;
    // Ends the script, waits for the game to quit and gives what it printed.
    ProcessResult Finish();

  private:
    bool Ended();

    std::filesystem::path out_, err_;
    pid_t pid_ = -1;
    int input_ = -1;
    int status_ = -1;
};
