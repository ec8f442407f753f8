#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Sandbox/SandboxClock.h"
#include "Sandbox/SandboxKeys.h"

namespace sandbox {

class FaultList;
class OrderStore;

// The game backend, the pay center and the checkout pages on one loopback HTTP server: the
// backend under /api, the pay center under /api/v1, the pages under /checkout, and the test
// hooks under /_sandbox. It binds 127.0.0.1 only and serves from its own threads until it goes.
class SandboxServer {
  public:
    struct Options {
        // Orders live in dataDir/orders.db.
        std::filesystem::path dataDir;
        Keys keys;
        // 0 draws an ephemeral port.
        int port = 0;
        Clock clock = SystemSeconds;
        // Fault rules "PATH:KIND[=VALUE][*COUNT]".
        std::vector<std::string> faults;
        // The head and body of a request must arrive within this span of its first byte.
        std::chrono::milliseconds requestDeadline{10'000};
    };

    // Throws std::runtime_error with a clear message when the port cannot be bound, the data
    // folder cannot be used, the keys are unusable or a fault rule is malformed.
    explicit SandboxServer(Options options);
    ~SandboxServer();
    SandboxServer(const SandboxServer&) = delete;
    SandboxServer& operator=(const SandboxServer&) = delete;

    // "http://127.0.0.1:PORT", the payCenterUrl that reaches this sandbox.
    const std::string& BaseUrl() const;
    int Port() const;
    // The clock may be swapped while serving; it is then called from the server's threads.
    void SetClock(Clock clock);
    FaultList& Faults();
    OrderStore& Orders();

    // Bodies larger than this are refused before they reach a service.
    static constexpr size_t kMaxBodyBytes = 1u << 20;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sandbox
