#pragma once

#include <functional>
#include <string>

#include "Engine/Core/Component.h"

// The one place the game would show advertisements through. No ad network is behind it: nothing
// is ever ready, and every show request ends at once by calling its callback, so the reward is
// granted without a video.
class GoogleAdsManager : public engine::Component {
    ENGINE_COMPONENT(GoogleAdsManager)
  public:
    // Ad-unit identifiers, for a network wired behind this later; no operation reads them.
    std::string bannerId = "test-banner";
    std::string interId = "test-interstitial";
    std::string rewardedInterId = "test-rewarded-interstitial";
    std::string rewardedId = "test-rewarded";

    // Loads do nothing and readiness is always false, even right after a load. A show calls its
    // callback once, before it returns, when one is given.
    void LoadBannerAd() {}
    void DestroyBannerAd() {}
    void ShowInterstitialAd(const std::function<void()>& adEnd);
    bool IsInterstitialReady() const { return false; }
    void LoadRewardedAd() {}
    void ShowRewardedAd(const std::function<void()>& adViewed);
    bool IsRewardVideoReady() const { return false; }
    void LoadRewardedInterstitialAd() {}
    void ShowRewardedInterstitialAd(const std::function<void()>& adEnd);
    bool IsRewardedInterstitialReady() const { return false; }
};
