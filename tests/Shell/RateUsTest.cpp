/*
 * Checks the rating prompt at two levels: the component alone in a small built scene, and the
 * prompt of the full game reached by taps. The stored rateCounter setting links the parts, since
 * play time raises it, rating highly sets it to 100, and a relaunch reads it back. In both levels
 * a star is chosen first and RateNowButton then acts on that choice, showing the thanks, which
 * close by a tap or by themselves.
 */
#include "Engine/Platform/Platform.h"
#include "Engine/UI/Graphic.h"
#include "Support/GameFixture.h"
#include "Util/RateUs.h"

using engine::Settings;

namespace {

class RateUsTest : public ShellFixture {
  protected:
    void SetUp() override {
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
        // The launch happens in here and calls build, so build has to be set beforehand.
        ShellFixture::SetUp();
        Frames(1);
    }
    RateUs& rate() { return *engine().Find("RateUs")->GetComponent<RateUs>(); }
};

TEST_F(RateUsTest, CountsPlayTimeEveryTenThenEveryFiveMinutes) {
    // Seconds of play since the start and the count expected there; each period may run a
    // frame long, so the marks keep a second either side of 600, 1200, 1500 and 1800.
    const std::pair<double, int> marks[] = {{599, 0},  {601, 1},  {1199, 1}, {1201, 2},
                                            {1499, 2}, {1501, 3}, {1799, 3}, {1801, 4}};
    double played = 0;
    for (const auto& [at, expected] : marks) {
        // The marks are absolute, so only the time since the last one is run: from 601 to 1199
        // that is 598 seconds.
        Seconds(at - played);
        played = at;
        EXPECT_EQ(Settings::GetInt("rateCounter"), expected) << at;
    }
    Frames(1);
    Relaunch();
    // The relaunched component gets one frame to start before its count is read.
    Frames(1);
    EXPECT_EQ(rate().RateCount, 4) << "the count goes on from the stored value";
}

TEST_F(RateUsTest, HighRatingOpensTheStoreAndStopsCounting) {
    rate().Morethen3(5);
    rate().RateNowButton();
    EXPECT_EQ(Settings::GetInt("rateCounter"), 100);
    ASSERT_EQ(engine::Platform::Current().openedUrls.size(), 1u);
    EXPECT_EQ(engine::Platform::Current().openedUrls[0], "market://details?id=test.game");
    EXPECT_FALSE(engine().Find("Prompt/Rating")->activeSelf());
    EXPECT_TRUE(engine().Find("Prompt/Thanks")->activeSelf());
    // Longer than the ten-minute period, so a count still running would have moved past 100.
    Seconds(700);
    EXPECT_EQ(Settings::GetInt("rateCounter"), 100);
}

TEST_F(RateUsTest, LowRatingThanksWithoutOpeningAndCloseHidesThePrompt) {
    rate().Morethen3(4);
    // The later choice replaces the earlier one, so four stars followed by two count as a low
    // rating.
    rate().lessthen3(2);
    rate().RateNowButton();
    EXPECT_TRUE(engine::Platform::Current().openedUrls.empty());
    EXPECT_EQ(Settings::GetInt("rateCounter"), 0);
    EXPECT_TRUE(engine().Find("Prompt/Thanks")->activeSelf());
    rate().CloseButton();
    EXPECT_FALSE(engine().Find("Prompt")->activeSelf());
    EXPECT_FALSE(rate().RateFullStar);
}

TEST_F(RateUsTest, TheThanksCloseThemselvesAndTakeThePromptWithThem) {
    engine().Find("Prompt")->SetActive(true);
    rate().RateNowButton();
    ASSERT_TRUE(rate().ThankYouShown());
    // The two waits straddle the closing time, ending 0.2 seconds before it and 0.2 seconds after.
    Seconds(rate().thankyouSeconds - 0.2);
    EXPECT_TRUE(rate().ThankYouShown()) << "long enough to be read";
    Seconds(0.4);
    EXPECT_FALSE(engine().Find("Prompt")->activeSelf());
    EXPECT_FALSE(rate().ThankYouShown());
    // activeSelf is the object's own flag, so the rating page can read as active inside a hidden
    // prompt.
    EXPECT_TRUE(engine().Find("Prompt/Rating")->activeSelf()) << "laid out for the next time";
}

// The prompt of the real scene, as a player meets it after twenty minutes of play.
class RatePromptTest : public GameFixture {
  protected:
    void SetUp() override {
        // A stored count of 2 is what twenty minutes of play leave behind, as the 1201 mark above
        // shows.
        StartWith(
            5, [] { Settings::SetInt("rateCounter", 2); }, 10);
        ASSERT_TRUE(Shown("ShellCanvas/RateUs"));
    }
    engine::Color StarColour(int star) {
        return engine()
            .Find("ShellCanvas/RateUs/Rating/Star" + std::to_string(star))
            ->GetComponent<engine::Image>()
            ->color;
    }
};

TEST_F(RatePromptTest, TheChosenStarIsMarked) {
    ClickPath("ShellCanvas/RateUs/Rating/Star4", 1);
    // Star 1 is marked whatever the rating, so it serves as the reference: stars up to the chosen
    // one share its colour and the rest differ.
    for (int star = 1; star <= 5; ++star)
        EXPECT_EQ(StarColour(star) == StarColour(1), star <= 4) << star;
    EXPECT_NE(StarColour(4), StarColour(5));
    // Choosing fewer stars has to clear the marks already set, here on star 3.
    ClickPath("ShellCanvas/RateUs/Rating/Star2", 1);
    EXPECT_EQ(StarColour(2), StarColour(1));
    EXPECT_NE(StarColour(3), StarColour(1));
}

TEST_F(RatePromptTest, EveryWayOfRatingEndsBackOnTheBoard) {
    struct Case {
        const char* what;
        const char* star;     // nothing chosen when empty
        const char* closeBy;  // a tap on this path, or the timer when empty
    };
    const Case cases[] = {
        {"no star, tap on the thanks", "", "ShellCanvas/RateUs/Thanks"},
        {"five stars, OK", "Star5", "ShellCanvas/RateUs/Thanks/Box/OkBtn"},
        {"two stars, timer", "Star2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts the game afresh for each case, so every one begins with the prompt showing and no
        // star left over from the case before.
        SetUp();
        if (*c.star)
            ClickPath(std::string("ShellCanvas/RateUs/Rating/") + c.star, 1);
        ClickPath("ShellCanvas/RateUs/Rating/RateNowBtn", 1);
        ASSERT_TRUE(Shown("ShellCanvas/RateUs/Thanks"));
        if (*c.closeBy)
            ClickPath(c.closeBy, 1);
        else
            Seconds(3);
        EXPECT_FALSE(Shown("ShellCanvas/RateUs")) << "neither the thanks nor the dim stay";
        // The board takes taps again: the first tutorial step picks up from stack 0.
        TapStack(0, 2);
        // A leftover layer over the board would have caught the tap, and nothing would be
        // selected.
        EXPECT_TRUE(gm().isSelected);
    }
}

}  // namespace
