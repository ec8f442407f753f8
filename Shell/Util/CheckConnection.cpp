/*
 * Polls the platform's reachability flag and shows or hides the offline dialog to match. Start
 * begins a chain: a routine reads the flag at the end of the frame and hands it to OnChecked,
 * which ends the chain when online and otherwise starts the next check itself. QuitGame runs a
 * separate routine that only changes what the open dialog shows.
 */
#include "Shell/Util/CheckConnection.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Platform/Platform.h"

using engine::EndOfFrame;
using engine::WaitForSeconds;

void CheckConnection::Start() {
    checkForConnectivity();
}

void CheckConnection::checkForConnectivity() {
    StartRoutine(checkInternetConnection([this](bool online) { OnChecked(online); }));
}

engine::Routine CheckConnection::checkInternetConnection(std::function<void(bool)> action) {
    ++checks_;
    co_await EndOfFrame{};
    const bool online = engine::Platform::Current().internetReachable;
    action(online);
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
    // Failures 1 and 2 check again at once; the third and later ones wait. Going online does not
    // set the count back.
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
    // Tested after the wait, so a dialog closed meanwhile is left alone.
    if (NoInternetDialog && NoInternetDialog->activeSelf()) {
        if (NoInternetBg)
            NoInternetBg->SetActive(true);
        if (CheckingConnection)
            CheckingConnection->SetActive(false);
    }
}
