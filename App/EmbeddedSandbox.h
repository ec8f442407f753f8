#pragma once

#include <atomic>
#include <filesystem>
#include <memory>

#include "App/Deployment.h"

namespace engine {
class Engine;
}
namespace sandbox {
class SandboxServer;
}

// The sandbox a game runs inside itself when it has no services of its own: on an ephemeral
// loopback port, with keys drawn for the data folder and kept in DATA/sandbox/keys.json, and
// its orders in DATA/sandbox/orders.db, so a relaunch finds them again.
class EmbeddedSandbox {
  public:
    // Whether these settings ask for the sandbox: no file at all, or a payCenterUrl of "sandbox".
    static bool IsWanted(const Deployment* fromFile);

    // Starts it and points the deployment at it: its address and keys replace those of the
    // file, the file's switches stay. Without a file, the shop uses the pay center. Nothing (and
    // a logged error) when it cannot start; the shop's requests then fail as with any dead peer.
    static std::unique_ptr<EmbeddedSandbox> Start(const std::filesystem::path& dataDir,
                                                  engine::Engine& engine, Deployment& deployment,
                                                  bool fromFile);
    ~EmbeddedSandbox();
    EmbeddedSandbox(const EmbeddedSandbox&) = delete;
    EmbeddedSandbox& operator=(const EmbeddedSandbox&) = delete;

    sandbox::SandboxServer& server() { return *server_; }

  private:
    EmbeddedSandbox() = default;

    // The game's wall clock as of the current frame, read by the server's threads.
    std::shared_ptr<std::atomic<double>> wallNow_;
    std::unique_ptr<sandbox::SandboxServer> server_;
};
