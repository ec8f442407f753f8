#pragma once

#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"
#include "Game/Stacks/CoinNo.h"

class AdsMain;

// A short-lived coin token on the board; a tap on it reports reward 4 to its controller.
class AdsCoins : public engine::Component {
    ENGINE_COMPONENT(AdsCoins)
  public:
    std::vector<engine::Ref<engine::GameObject>> coinPlaces;
    engine::Ref<engine::Image> roundUi;
    CoinNo coinNo = CoinNo::Coin1;
    engine::Ref<AdsMain> adsMain;
    float timer = 30;
    float _time = 0;

    void Start() override;
    void Update() override;
    void OnTap() override;

  private:
    bool gone_ = false;
};
