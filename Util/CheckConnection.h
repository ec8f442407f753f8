#pragma once

#include <functional>
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"

// Checks on start that the internet can be reached, shows the offline dialog while it cannot,
// and retries until it can: at once for the first failures, then every 5 seconds.
class CheckConnection : public engine::Component {
    ENGINE_COMPONENT(CheckConnection)
  public:
    engine::Ref<engine::GameObject> NoInternetDialog;
    engine::Ref<engine::GameObject> CheckingConnection;
    engine::Ref<engine::GameObject> NoInternetBg;
    int calls = 0;
    // The page fetched as the probe (a deployment setting). Empty probes the services' base
    // address of the payment configuration, so a default installation checks the very server
    // it will talk to.
    std::string probeUrl;
    // The services' base address, from the payment configuration in the layer above; the scene
    // wires it.
    std::function<std::string()> serviceAddress;

    void Start() override;
    void checkForConnectivity();
    engine::Routine checkInternetConnection(std::function<void(bool)> action);
    engine::Routine WaitForTime();
    void QuitGame();
    engine::Routine ConnectionStatus();
    // Checks made so far (each one a probe).
    int checksMade() const { return checks_; }
    // The address the next check fetches; empty when none is configured anywhere.
    std::string ProbeAddress() const;

  private:
    void OnChecked(bool online);
    int checks_ = 0;
    bool warnedNoAddress_ = false;
    bool warnedOffline_ = false;
};
