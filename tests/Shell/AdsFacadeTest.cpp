/*
 * Checks that GoogleAdsManager never reports an ad as ready after a load, and that each show
 * request runs its end callback once before returning, so callers go on at once.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Engine.h"
#include "Shell/Ads/GoogleAdsManager.h"

namespace {

TEST(AdsFacade, ShowRequestsEndAtOnceAndNothingIsEverReady) {
    engine::Engine engine;
    auto* ads = engine.CreateObject("Ads")->AddComponent<GoogleAdsManager>();
    ads->LoadBannerAd();
    ads->LoadRewardedAd();
    ads->LoadRewardedInterstitialAd();
    EXPECT_FALSE(ads->IsInterstitialReady());
    EXPECT_FALSE(ads->IsRewardVideoReady());
    EXPECT_FALSE(ads->IsRewardedInterstitialReady());

    int ended = 0;
    ads->ShowInterstitialAd([&] { ++ended; });
    EXPECT_EQ(ended, 1) << "called before the show returns";
    ads->ShowRewardedAd([&] { ++ended; });
    ads->ShowRewardedInterstitialAd([&] { ++ended; });
    EXPECT_EQ(ended, 3);
    // Null and empty callbacks must be accepted, and the count stays at 3.
    ads->ShowInterstitialAd(nullptr);
    ads->ShowRewardedAd({});
    ads->ShowRewardedInterstitialAd({});
    ads->DestroyBannerAd();
    EXPECT_EQ(ended, 3);
}

}  // namespace
