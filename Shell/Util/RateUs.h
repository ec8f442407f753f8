#pragma once

#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"

// The rate-the-game prompt: counts play time under "rateCounter" and opens the store page after
// a high rating, which stops the counting for good.
class RateUs : public engine::Component {
    ENGINE_COMPONENT(RateUs)
  public:
    std::string androidUrl;
    std::string iosUrl;
    engine::Ref<engine::GameObject> rateUsScrean;
    engine::Ref<engine::GameObject> thankyouScreen;
    engine::Ref<engine::GameObject> ratingScreen;
    float time = 0;
    int RateCount = 0;
    bool RateFullStar = false;
    int star = 0;

    void Start() override;
    void Update() override;
    void lessthen3(int star);
    void Morethen3(int star);
    void RateNowButton();
    void CloseButton();
};
