#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"

// Checks on start that the internet can be reached, shows the offline dialog while it cannot,
// and retries until it can: at once for the first failures, then every 5 seconds.
namespace engine {
class HttpClient;
}

class CheckConnection : public engine::Component {
    ENGINE_COMPONENT(CheckConnection)
  public:
    engine::Ref<engine::GameObject> NoInternetDialog;
    engine::Ref<engine::GameObject> CheckingConnection;
    engine::Ref<engine::GameObject> NoInternetBg;
    int calls = 0;
    // The page fetched as the probe (a deployment setting); empty asks the platform's
    // reachability flag only.
    std::string probeUrl;
    // Seconds a probe may take before it counts as offline.
    float probeTimeout = 10;

    void Start() override;
    void checkForConnectivity();
    engine::Routine checkInternetConnection(std::function<void(bool)> action);
    engine::Routine WaitForTime();
    void QuitGame();
    engine::Routine ConnectionStatus();
    // Checks made so far (each one a probe).
    int checksMade() const { return checks_; }

  private:
    void OnChecked(bool online);
    int checks_ = 0;
    // Made on the first probe; dropping it with the component aborts what is in flight.
    std::shared_ptr<engine::HttpClient> client_;
};
