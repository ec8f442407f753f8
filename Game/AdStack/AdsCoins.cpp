/*
 * Fills a token with coin copies at its places, counts its lifetime down and removes it on timeout
 * or tap. Both endings raise gone_ first, so whichever comes first shuts out the other. A tap is
 * also reported to AdsMain::StartAd, while a timeout is not reported.
 */
#include "Game/AdStack/AdsCoins.h"

#include "Engine/Core/Engine.h"
#include "Engine/Core/Time.h"
#include "Game/AdStack/AdsMain.h"
#include "Game/Board/GameManager.h"
#include "Shell/Screens/SceneRefs.h"
#include "Shell/Screens/UiManager.h"

void AdsCoins::Start() {
    // The creator sets coinNo right after the copy is made, so the coins are placed here.
    GameManager* board = SceneRef(&UiManager::gameManager);
    if (!board)
        return;
    for (auto& place : coinPlaces) {
        if (!place)
            continue;
        Coin* coinTemplate = board->GetCoin(coinNo, nullptr, nullptr);
        if (!coinTemplate)
            continue;
        engine::GameObject* coin = gameObject()->engine().Instantiate(
            *coinTemplate->gameObject(), place->transform().position(),
            place->transform().eulerAngles(), &gameObject()->transform());
        (void)coin;
    }
}

void AdsCoins::Update() {
    if (gone_)
        return;
    _time += engine::Time::Delta();
    // The ring empties as time passes: 7.5 of 30 seconds leaves 0.75. A timer of 0 skips the
    // division.
    if (roundUi)
        roundUi->fillAmount = timer > 0 ? 1 - _time / timer : 0;
    if (_time >= timer) {
        _time = 0;
        gone_ = true;
        engine::Destroy(gameObject());
    }
}

void AdsCoins::OnTap() {
    if (gone_)
        return;
    gone_ = true;
    if (adsMain)
        adsMain->StartAd(AdsMain::Reward::AdCoinToken);
    engine::Destroy(gameObject());
}
