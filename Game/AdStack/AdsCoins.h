#pragma once

#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"
#include "Game/Stacks/CoinNo.h"

class AdsMain;

// A short-lived coin token on the board; a tap on it reports AdsMain::Reward::AdCoinToken to
// its controller.
class AdsCoins : public engine::Component {
    ENGINE_COMPONENT(AdsCoins)
  public:
    // Where the token's coin copies sit, one each, at the slot's position and angles.
    std::vector<engine::Ref<engine::GameObject>> coinPlaces;
    // The ring whose fill shows the share of the lifetime left.
    engine::Ref<engine::Image> roundUi;
    // The number its coins show; the creator sets it right after the copy is made.
    CoinNo coinNo = CoinNo::Coin1;
    engine::Ref<AdsMain> adsMain;
    // Lifetime in seconds (the controller's adsCoinTimer), and the seconds lived so far.
    float timer = 30;
    float _time = 0;

    void Start() override;
    void Update() override;
    void OnTap() override;

  private:
    bool gone_ = false;
};
