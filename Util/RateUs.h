#pragma once

#include <functional>
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"

// The rate-the-game prompt: counts play time under "rateCounter" and opens the store page after
// a high rating, which stops the counting for good. The thank-you panel that follows a rating
// goes away by itself after thankyouSeconds, or at once through CloseThankYou (a tap on it), and
// takes the whole prompt with it: a panel without a way out would hold the game.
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
    float thankyouSeconds = 2.5f;
    // Hears each chosen rating (the scene marks the chosen star with it).
    std::function<void(int star)> onStarChosen;

    void Start() override;
    void Update() override;
    void lessthen3(int star);
    void Morethen3(int star);
    void RateNowButton();
    void CloseButton();
    void CloseThankYou();
    bool ThankYouShown() const;

  private:
    void Choose(int chosen, bool full);
    // Game seconds until the thank-you panel closes itself; negative while it is not shown.
    float thankyouLeft_ = -1;
};
