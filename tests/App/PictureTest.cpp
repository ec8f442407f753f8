// What the player sees of the counter, the banners and the first picture after a start.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "App/GameHost.h"
#include "App/Scene/SceneParts.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Notices.h"
#include "Engine/Settings/Settings.h"
#include "Engine/UI/Canvas.h"
#include "Engine/Window/Window.h"
#include "Shell/Screens/UiManager.h"
#include "Support/GameFixture.h"
#include "Support/RenderScene.h"
#include "Support/TempDir.h"

namespace {

using engine::Picture;
using engine::Rect;

// Each test starts on a host of its own, with a fresh folder, that has already run for a second.
// Log echo is off for as long as the fixture lives.
class PictureTest : public ::testing::Test {
  protected:
    PictureTest() {
        engine::Log::SetEcho(false);
        host.emplace(SeededOptions(dir.path(), 6));
        host->Seconds(1);
    }
    ~PictureTest() override {
        // Notices are posted through static calls, not through the host, so the banner test's
        // notice is taken back here, also when an assertion ended that test early.
        engine::Notices::Withdraw("test");
        host.reset();
        engine::Log::SetEcho(true);
    }

    Picture Shot() { return engine::testing_support::RenderOrEmpty(host->engine()); }
    Rect RectOf(const std::string& path) {
        engine::GameObject* object = host->engine().Find(path);
        EXPECT_NE(object, nullptr) << path;
        return engine::Canvas::Of(object->transform())->ScreenRect(object->transform());
    }
    // Screen rectangles count y upwards from the bottom, picture rows downwards from the top. In a
    // picture 720 high, y 10.7 is cut to 10 and reads row 709.
    static Picture::Pixel At(const Picture& p, float x, float y) {
        return p.At(static_cast<int>(x), p.height - 1 - static_cast<int>(y));
    }

    // Declared before the host, so the folder is destroyed after it.
    TempDir dir;
    std::optional<GameHost> host;
};

TEST_F(PictureTest, TheCoinCounterShowsNineDigitsClearOfItsPlus) {
    UiManager::SetTotalCoins(999999999);
    UiManager::Instance->RefreshCoinText();
    host->Frames(1);
    const Picture picture = Shot();
    const Rect bar = RectOf("PersistentCanvas/CoinBar");
    const Rect plus = RectOf("PersistentCanvas/CoinBar/Plus");
    // The digits are white, the "+" gold: along the bar's middle rows, the last white pixel
    // lies left of the first gold one of the "+".
    int lastWhite = -1, firstGold = picture.width;
    // A bar 50 high at y 100 is scanned from y 115 up to, but not including, 135.
    for (float y = bar.y + bar.height * 0.3f; y < bar.y + bar.height * 0.7f; y += 1)
        for (float x = bar.x; x < bar.x + bar.width; x += 1) {
            const auto p = At(picture, x, y);
            if (p.r > 225 && p.g > 225 && p.b > 225)
                lastWhite = std::max(lastWhite, static_cast<int>(x));
            // Gold counts from 20 pixels left of the "+" onwards, so gold further left in the bar
            // cannot pass for it.
            if (x >= plus.x - 20 && p.r > 200 && p.g > 140 && p.g < 230 && p.b < 110)
                firstGold = std::min(firstGold, static_cast<int>(x));
        }
    ASSERT_GE(lastWhite, 0) << "the digits are drawn";
    ASSERT_LT(firstGold, picture.width) << "the plus is drawn";
    // With the last white pixel at 200, the first gold one must be at 203 or later.
    EXPECT_LT(lastWhite + 2, firstGold) << "the ninth digit runs into the plus";
}

TEST_F(PictureTest, BannersSayGoodAndBadNewsApartAndLeaveTheGoalsInSight) {
    const Rect goals = RectOf("Canvas/Play/Goals");
    // Taken before a notice is posted, as the reference for the goals' pixels.
    const Picture before = Shot();
    struct Case {
        engine::Notices::Tone tone;
        bool greener;
    };
    for (const Case& c :
         {Case{engine::Notices::Tone::Good, true}, Case{engine::Notices::Tone::Problem, false}}) {
        engine::Notices::Post("test", "Purchase completed: 500 coins added", c.tone);
        host->Frames(1);
        const Picture picture = Shot();
        const Rect banner = RectOf("NoticeBanner/Panel");
        // The backdrop beside the text, at the banner's left end.
        const auto p = At(picture, banner.x + 6, banner.y + banner.height / 2);
        EXPECT_EQ(p.g > p.r, c.greener) << int(p.r) << " " << int(p.g) << " " << int(p.b);
        int changed = 0;
        // The match is exact: one differing pixel under the goals fails the case.
        for (float y = goals.y; y < goals.y + goals.height; y += 1)
            for (float x = goals.x; x < goals.x + goals.width; x += 1)
                changed += !(At(picture, x, y) == At(before, x, y));
        EXPECT_EQ(changed, 0) << "the banner covers the goals";
    }
}

// A window on SDL's dummy video driver: real event queue and renderer, no screen.
TEST(FirstPicture, AfterARestartTheWindowShowsNothingUntilTheStoredBoardIsLaid) {
    // Must come before the window is made, since SDL reads the driver's name when its video
    // starts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::Log::SetEcho(false);
    TempDir dir;
    GameOptions options = SeededOptions(dir.path(), 9);
    {
        // This run leaves its data in the folder. The scope ends it before the second host starts
        // with the same options.
        GameHost first(options);
        first.Frames(10);
        engine::Settings::SetInt("tutoDone", 1);
        first.Frames(1);
    }
    GameHost host(options);
    engine::Window window(host.engine());
    ASSERT_TRUE(window.IsOpen());
    window.HoldDrawingUntil([&] { return scene::BoardLaid(host.engine()); }, 60);
    // Were the board laid already, the loop below would check no held frame.
    ASSERT_FALSE(scene::BoardLaid(host.engine()));
    int framesHeld = 0;
    for (; framesHeld < 120; ++framesHeld) {
        host.Frames(1);
        // The frame that lays the board leaves the loop before the check for no pictures. If it is
        // the fourth, framesHeld ends at 3.
        if (scene::BoardLaid(host.engine()))
            break;
        EXPECT_EQ(window.PicturesShown(), 0u) << "frame " << framesHeld;
    }
    EXPECT_GT(framesHeld, 0) << "a restart lays the stored board a moment after the start";
    EXPECT_EQ(window.PicturesShown(), 1u) << "the first picture is the laid board";
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
