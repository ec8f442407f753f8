#pragma once

// Both transports of the game, with the scene's waiting overlay, in front of one real sandbox:
// the fixture of the fault suite, one sandbox per test so that a hung answer never outlives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "App/Scene/SceneParts.h"
#include "Deposit/Panels/WaittingUI.h"
#include "Engine/Core/Engine.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Settings/SettingsStore.h"
#include "Net/Api/ApiHttpManager.h"
#include "Net/Api/ServerTimeTool.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/PayCenter/PayCenterHttpManager.h"
#include "Sandbox/FaultList.h"
#include "Sandbox/SandboxServer.h"
#include "Support/ScratchFolder.h"

namespace fault_suite {

template <class Base = ::testing::Test>
class TransportsAgainstSandbox : public ScratchFolderTest<Base> {
  protected:
    TransportsAgainstSandbox() : ScratchFolderTest<Base>("fault-suite") {}

    void SetUp() override {
        ScratchFolderTest<Base>::SetUp();
        store_ = std::make_unique<engine::SettingsStore>(this->folder_ / "settings.db");
        engine_ = std::make_unique<engine::Engine>();
        engine::Settings::Bind(*engine_, store_.get());
        engine::GameObject* object = engine_->CreateObject("FunctionDefine");
        object->SetActive(false);
        config_ = object->AddComponent<FunctionDefine>();
        object->SetActive(true);
        scene::BuildWaitting(*engine_);
        engine_->CreateObject("ApiHttpManager")->AddComponent<ApiHttpManager>();
        engine_->CreateObject("PayCenterHttpManager")->AddComponent<PayCenterHttpManager>();
        // The sandbox signs with the client's own clock, which runs with the frames.
        auto now = now_;
        server_ = std::make_unique<sandbox::SandboxServer>(
            sandbox::SandboxServer::Options{.dataDir = this->folder_ / "sandbox",
                                            .keys = keys_,
                                            .port = 0,
                                            .clock = [now] { return now->load(); },
                                            .faults = {}});
        config_->payCenterUrl = server_->BaseUrl();
        config_->payCenterAppKey = keys_.appKey;
        config_->payCenterAppSecret = keys_.appSecret;
        config_->authKey = keys_.authKey;
        config_->messageEncryptKey = keys_.messageEncryptKey;
        Frame();
    }
    void TearDown() override {
        // The sandbox first: stopping it ends the answers it holds.
        server_.reset();
        engine_.reset();
        store_.reset();
        ScratchFolderTest<Base>::TearDown();
    }

    void Frame() {
        const auto start = std::chrono::steady_clock::now();
        engine_->Frame();
        longestFrame_ = std::max(longestFrame_, std::chrono::steady_clock::now() - start);
        ++frames_;
        now_->store(ServerTimeTool::ServerTimeSpanSeconds());
    }
    std::vector<std::string> Waiting() const { return WaittingUI::Instance->VisibleNames(); }
    // The transports of this suite's engine, whose time-outs a row shortens.
    TransportContext& Transports() { return TransportContext::Of(*engine_); }
    bool Quiet() const {
        return !ApiHttpManager::Instance->Busy() && !PayCenterHttpManager::Instance->Busy();
    }
    // Frames until the condition holds, bounded in real time; notes whether an overlay showed.
    bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            sawOverlay_ = sawOverlay_ || !Waiting().empty();
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    sandbox::FaultList& Faults() { return server_->Faults(); }
    // How many answers the fault list still has for its first rule: the attempts that reached
    // the sandbox are the difference to the count it was set with.
    int RemainingOfFirstFault() {
        const nlohmann::json list = Faults().Describe();
        return list.empty() ? -1 : list[0]["remaining"].get<int>();
    }

    sandbox::Keys keys_{"suite-app-key", "0123456789abcdef0123456789abcdef", "suite-auth-key",
                        "fedcba9876543210"};
    std::shared_ptr<std::atomic<double>> now_ = std::make_shared<std::atomic<double>>(0.0);
    std::unique_ptr<engine::SettingsStore> store_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<sandbox::SandboxServer> server_;
    FunctionDefine* config_ = nullptr;
    std::chrono::steady_clock::duration longestFrame_{};
    int frames_ = 0;
    bool sawOverlay_ = false;
};

}  // namespace fault_suite
