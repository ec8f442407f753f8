/*
 * Counts play time towards a stored rating counter and handles the buttons of the rating prompt. A
 * star choice is only remembered until RateNowButton acts on it, then the thank-you screen runs on
 * a countdown in Update, which finally closes the prompt and resets its screens.
 */
#include "Util/RateUs.h"

#include "Engine/Core/Time.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Settings/Settings.h"
#include "Util/StoredKeys.h"
#include "Util/StoredRange.h"

namespace {
const std::string kKey{StoredKeys::RateCounter};
// At this count Update stops timing, and the stored value keeps it so in later sessions.
constexpr int kRated = 100;
}  // namespace

void RateUs::Start() {
    RateCount = StoredRange::Clamp(kKey, 0, 0, kRated);
}

void RateUs::Update() {
    // A negative value means no countdown is running.
    if (thankyouLeft_ >= 0) {
        thankyouLeft_ -= engine::Time::Delta();
        if (thankyouLeft_ < 0)
            CloseThankYou();
    }
    if (RateCount >= kRated)
        return;
    time += engine::Time::Delta();
    // Counts 0 and 1 wait 600 s and later ones 300 s, so the counter reaches 3 after 1500 s.
    const float due = RateCount < 2 ? 600.0f : 300.0f;
    if (time >= due) {
        time = 0;
        ++RateCount;
        engine::Settings::SetInt(kKey, RateCount);
    }
}

void RateUs::lessthen3(int chosen) {
    Choose(chosen, false);
}

void RateUs::Morethen3(int chosen) {
    Choose(chosen, true);
}

void RateUs::Choose(int chosen, bool full) {
    star = chosen;
    RateFullStar = full;
    if (onStarChosen)
        onStarChosen(chosen);
}

void RateUs::RateNowButton() {
    // With fewer stars the counter is left as it is, so timing goes on and no page opens.
    if (RateFullStar) {
        RateCount = kRated;
        engine::Settings::SetInt(kKey, kRated);
        if (!androidUrl.empty())
            engine::Platform::Current().OpenURL(androidUrl);
    }
    if (ratingScreen)
        ratingScreen->SetActive(false);
    if (thankyouScreen) {
        thankyouScreen->SetActive(true);
        thankyouLeft_ = thankyouSeconds;
    } else if (rateUsScrean) {
        // Nothing to thank with: the prompt must not stay up empty.
        rateUsScrean->SetActive(false);
    }
}

bool RateUs::ThankYouShown() const {
    return thankyouScreen && thankyouScreen->activeInHierarchy();
}

void RateUs::CloseThankYou() {
    // Ends the countdown, so Update does not close the prompt again.
    thankyouLeft_ = -1;
    if (thankyouScreen)
        thankyouScreen->SetActive(false);
    // Laid out again for the next time the prompt comes up.
    if (ratingScreen)
        ratingScreen->SetActive(true);
    if (rateUsScrean)
        rateUsScrean->SetActive(false);
}

void RateUs::CloseButton() {
    RateFullStar = false;
    if (rateUsScrean)
        rateUsScrean->SetActive(false);
}
