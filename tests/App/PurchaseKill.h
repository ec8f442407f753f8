#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Support/StoreIntegrity.h"

namespace httplib {
class Client;
}

namespace purchase_kill {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A child program whose standard input and output are pipes held by the test, so a script can
// be fed one line at a time and the child killed the moment a line it printed says so.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const fs::path& errorFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void Write(const std::string& text);
    // The next whole line of its output; nothing when none came in time or the output ended.
    std::optional<std::string> ReadLine(double seconds);
    // SIGKILL, then the status it ended with (128 + the signal).
    int Kill();
    // Closes its input (the end of a script) and waits for it to end by itself.
    int Finish(double seconds);
    int Terminate();  // SIGTERM and wait
    bool Running() const { return pid_ > 0; }

  private:
    int Reap(int options);
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffered_;
};

// The sandbox as a service of its own: it outlives every kill of the game.
class SandboxProcess {
  public:
    explicit SandboxProcess(const fs::path& folder);
    ~SandboxProcess();

    const std::string& url() const { return url_; }
    // The deployment file that points a game at it, on the path asked for.
    fs::path Deployment(bool isPayCenter) const;
    void SetFaults(const std::string& rules);
    void ClearFaults();
    // The sandbox's own record of the order the game's journal calls `ref`, or null.
    json OrderOf(const std::string& ref);
    // The payer presses Pay on the order's page after the game died.
    void PayLate(const std::string& orderNo);
    fs::path OrdersDatabase() const { return folder_ / "data" / "orders.db"; }

  private:
    fs::path folder_;
    std::unique_ptr<ChildProcess> process_;
    std::string url_;
    std::unique_ptr<httplib::Client> client_;
};

// One run of the game on a data folder, driven a line at a time.
class GameProcess {
  public:
    GameProcess(const fs::path& dataDir, const fs::path& deployment, const fs::path& errorFile);

    // Sends the lines and reads up to the dump that follows them.
    json Dump(const std::string& lines = "");
    // Runs a frame at a time until the dump satisfies `done` or the seconds of real time ran
    // out; the last dump either way. The game's clock is kept from running ahead of real time:
    // run flat out it races minutes ahead while a service answer is awaited, its signed
    // timestamps are refused, and its ad breaks pay out coins enough to pass for a pack.
    json FramesUntil(const std::function<bool(const json&)>& done, double seconds);
    // How far the game's clock has run ahead of the real time since the process started, at
    // most, over the dumps read so far.
    double Lead() const { return lead_; }
    void Send(const std::string& lines) { process_.Write(lines); }
    int Kill() { return process_.Kill(); }
    int Finish() { return process_.Finish(30); }
    // Every notice the player was given in the dumps read so far.
    const std::vector<std::string>& Notices() const { return notices_; }

  private:
    double RealSeconds() const;

    ChildProcess process_;
    std::string errorFile_;
    std::vector<std::string> notices_;
    Clock::time_point started_ = Clock::now();
    double lead_ = 0;
};

// The journal's entry of the first order in a dump, or null.
json FirstOrder(const json& dump);

}  // namespace purchase_kill
