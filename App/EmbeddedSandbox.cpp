#include "App/EmbeddedSandbox.h"

#include <stdexcept>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Sandbox/SandboxServer.h"

bool EmbeddedSandbox::IsWanted(const Deployment* fromFile) {
    return !fromFile || fromFile->payCenterUrl == kSandboxPayCenterUrl;
}

std::unique_ptr<EmbeddedSandbox> EmbeddedSandbox::Start(const std::filesystem::path& dataDir,
                                                        engine::Engine& engine,
                                                        Deployment& deployment, bool fromFile) {
    const auto folder = dataDir / "sandbox";
    const auto keysFile = folder / "keys.json";
    std::unique_ptr<EmbeddedSandbox> embedded(new EmbeddedSandbox);
    try {
        const sandbox::Keys keys = sandbox::LoadOrDrawKeys(keysFile);
        // The game's own wall clock, so that a seeded or headless run whose clock runs ahead
        // of the real one still signs timestamps the sandbox accepts, and runs repeat.
        embedded->wallNow_ = std::make_shared<std::atomic<double>>(engine.clock().WallNow());
        auto wall = embedded->wallNow_;
        engine.AddFrameHook(engine::FrameStep::Deliver,
                            [wall, &engine] { wall->store(engine.clock().WallNow()); });
        embedded->server_ = std::make_unique<sandbox::SandboxServer>(
            sandbox::SandboxServer::Options{.dataDir = folder,
                                            .keys = keys,
                                            .clock = [wall] { return wall->load(); },
                                            .faults = {}});
        // The address changes with every start, so the file asks for the sandbox by name.
        sandbox::WriteKeysFile(keysFile, keys, kSandboxPayCenterUrl);
        deployment.payCenterUrl = embedded->server_->BaseUrl();
        deployment.payCenterAppKey = keys.appKey;
        deployment.payCenterAppSecret = keys.appSecret;
        deployment.messageEncryptKey = keys.messageEncryptKey;
        deployment.authKey = keys.authKey;
        if (!fromFile)
            deployment.isPayCenter = true;
        deployment.sandboxServing = true;
    } catch (const std::runtime_error& e) {
        engine::Log::Error(std::string("The sandbox could not start: ") + e.what());
        return nullptr;
    }
    return embedded;
}

EmbeddedSandbox::~EmbeddedSandbox() = default;
