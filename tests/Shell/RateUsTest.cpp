/*
 * Drives the rating prompt through its button handlers and through simulated play time. Results
 * are read from three places: the "rateCounter" setting, the list of addresses the platform was
 * asked to open, and which of the prompt's screens are active.
 */
#include "Engine/Platform/Platform.h"
#include "Shell/Util/RateUs.h"
#include "Support/GameFixture.h"

using engine::Settings;

namespace {

class RateUsTest : public ShellFixture {
  protected:
    void SetUp() override {
        // Rating and Thanks are children of Prompt, which is why they are found as "Prompt/Rating"
        // and "Prompt/Thanks". Thanks starts hidden, so finding it active later proves that the
        // button showed it.
        build = [](engine::Engine& e) {
            auto* prompt = e.CreateObject("Prompt");
            auto* rating = e.CreateObject("Rating", &prompt->transform());
            auto* thanks = e.CreateObject("Thanks", &prompt->transform());
            thanks->SetActive(false);
            auto* rate = e.CreateObject("RateUs")->AddComponent<RateUs>();
            rate->androidUrl = "market://details?id=test.game";
            rate->rateUsScrean = prompt;
            rate->ratingScreen = rating;
            rate->thankyouScreen = thanks;
        };
        ShellFixture::SetUp();
        Frames(1);
    }
    // Looks the component up on each call, so the same helper still works after Relaunch.
    RateUs& rate() { return *engine().Find("RateUs")->GetComponent<RateUs>(); }
};

TEST_F(RateUsTest, CountsPlayTimeEveryTenThenEveryFiveMinutes) {
    // Seconds of play since the start and the count expected there; each period may run a
    // frame long, so the marks keep a second either side of 600, 1200, 1500 and 1800.
    const std::pair<double, int> marks[] = {{599, 0},  {601, 1},  {1199, 1}, {1201, 2},
                                            {1499, 2}, {1501, 3}, {1799, 3}, {1801, 4}};
    double played = 0;
    for (const auto& [at, expected] : marks) {
        // Seconds advances by an amount while the marks are totals, so the difference is passed:
        // from 599 to 601 it runs 2.
        Seconds(at - played);
        played = at;
        EXPECT_EQ(Settings::GetInt("rateCounter"), expected) << at;
    }
    Frames(1);
    Relaunch();
    Frames(1);
    EXPECT_EQ(rate().RateCount, 4) << "the count goes on from the stored value";
}

// A high rating sets the counter to 100. The 700 seconds afterwards exceed the first period of
// 600, so an unchanged 100 shows that counting has ended.
TEST_F(RateUsTest, HighRatingOpensTheStoreAndStopsCounting) {
    rate().Morethen3(5);
    rate().RateNowButton();
    EXPECT_EQ(Settings::GetInt("rateCounter"), 100);
    ASSERT_EQ(engine::Platform::Current().openedUrls.size(), 1u);
    EXPECT_EQ(engine::Platform::Current().openedUrls[0], "market://details?id=test.game");
    EXPECT_FALSE(engine().Find("Prompt/Rating")->activeSelf());
    EXPECT_TRUE(engine().Find("Prompt/Thanks")->activeSelf());
    Seconds(700);
    EXPECT_EQ(Settings::GetInt("rateCounter"), 100);
}

// The low choice replaces the earlier high one: the button then shows the thanks but opens nothing
// and leaves the counter at 0.
TEST_F(RateUsTest, LowRatingThanksWithoutOpeningAndCloseHidesThePrompt) {
    rate().Morethen3(4);
    rate().lessthen3(2);
    rate().RateNowButton();
    EXPECT_TRUE(engine::Platform::Current().openedUrls.empty());
    EXPECT_EQ(Settings::GetInt("rateCounter"), 0);
    EXPECT_TRUE(engine().Find("Prompt/Thanks")->activeSelf());
    rate().CloseButton();
    EXPECT_FALSE(engine().Find("Prompt")->activeSelf());
    EXPECT_FALSE(rate().RateFullStar);
}

}  // namespace
