#include "Util/CheckConnection.h"

#include <memory>
#include <optional>

#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Http/HttpClient.h"
#include "Engine/Http/HttpService.h"
#include "Engine/Platform/Platform.h"

using engine::EndOfFrame;
using engine::WaitForSeconds;

void CheckConnection::Start() {
    checkForConnectivity();
}

void CheckConnection::checkForConnectivity() {
    StartRoutine(checkInternetConnection([this](bool online) { OnChecked(online); }));
}

std::string CheckConnection::ProbeAddress() const {
    if (!probeUrl.empty())
        return probeUrl;
    return serviceAddress ? serviceAddress() : std::string();
}

engine::Routine CheckConnection::checkInternetConnection(std::function<void(bool)> action) {
    ++checks_;
    engine::HttpRequest request;
    request.method = "GET";
    request.url = ProbeAddress();
    co_await EndOfFrame{};
    if (request.url.empty()) {
        // Nothing to ask: a build without any service address has no server to miss.
        if (!warnedNoAddress_)
            engine::Log::Warning(
                "CheckConnection: no probe address and no service address are "
                "configured; using the platform's reachability flag");
        warnedNoAddress_ = true;
        action(engine::Platform::Current().internetReachable);
        co_return;
    }
    auto done = std::make_shared<std::optional<bool>>();
    // An error status counts as a failed check, as the probe page is expected to answer; a
    // redirect (a captive portal's, say) is not followed and still proves a network.
    engine::HttpService::Client().Send(
        std::move(request),
        [done](const engine::HttpResponse& response) {
            *done = response.state == engine::HttpState::Finished && response.statusCode < 400;
        },
        engine::HttpService::OwnerOf(this));
    while (!done->has_value())
        co_await engine::NextFrame{};
    // Said once per spell offline: the checks go on every few seconds while it lasts.
    if (!**done && !warnedOffline_)
        engine::Log::Warning("CheckConnection: the probe failed; treating the device as offline");
    warnedOffline_ = !**done;
    action(**done);
}

void CheckConnection::OnChecked(bool online) {
    if (online) {
        if (NoInternetDialog && NoInternetDialog->activeSelf())
            NoInternetDialog->SetActive(false);
        return;
    }
    if (NoInternetDialog && !NoInternetDialog->activeSelf())
        NoInternetDialog->SetActive(true);
    // The first failures may be a passing hiccup; after that, retrying every frame would only
    // spin, so the checks slow down to one every 5 seconds.
    ++calls;
    if (calls < 3)
        checkForConnectivity();
    else
        StartRoutine(WaitForTime());
}

engine::Routine CheckConnection::WaitForTime() {
    co_await EndOfFrame{};
    co_await WaitForSeconds{5};
    checkForConnectivity();
}

void CheckConnection::QuitGame() {
    StartRoutine(ConnectionStatus());
}

engine::Routine CheckConnection::ConnectionStatus() {
    co_await EndOfFrame{};
    co_await WaitForSeconds{engine::Random::Range(4.0f, 5.1f)};
    if (NoInternetDialog && NoInternetDialog->activeSelf()) {
        if (NoInternetBg)
            NoInternetBg->SetActive(true);
        if (CheckingConnection)
            CheckingConnection->SetActive(false);
    }
}
