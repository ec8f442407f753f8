/*
 * Calls the given callback before returning, so callers must expect it during the request; an
 * empty callback is skipped.
 */
#include "Shell/Ads/GoogleAdsManager.h"

void GoogleAdsManager::ShowInterstitialAd(const std::function<void()>& adEnd) {
    if (adEnd)
        adEnd();
}

void GoogleAdsManager::ShowRewardedAd(const std::function<void()>& adViewed) {
    if (adViewed)
        adViewed();
}

void GoogleAdsManager::ShowRewardedInterstitialAd(const std::function<void()>& adEnd) {
    if (adEnd)
        adEnd();
}
