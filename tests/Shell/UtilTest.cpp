/*
 * Checks the small helpers the game shares: interval timers, list functions, level draws, searches
 * for an idle effect or the closest object, the best balance, level bounds and the spinning image.
 * The timers and the spinner read engine time, so their tests advance the manual clock and allow
 * for the length of a frame where needed. Helpers that work with a stored level or balance get it
 * through Settings, which the test fills before the call.
 */
#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/UI/ParticleEffect.h"
#include "Support/GameFixture.h"
#include "Util/ExtensionsUtil.h"
#include "Util/ImageSpiner.h"
#include "Util/IntervalTime.h"
#include "Util/LevelBounds.h"

using engine::Settings;
using engine::Vector3;

namespace {

// The manual clock runs 60 frames a second.
class UtilTest : public ShellFixture {};

TEST_F(UtilTest, IntervalTimeFiresAfterItsIntervalAndOnForce) {
    IntervalTime timer(2);
    // The polls lie on both sides of the 2 s interval, at 1.9 and about 2.1 s. A poll that fires
    // also starts the next interval, so asking again at once gives false.
    Seconds(1.9);
    EXPECT_FALSE(timer.IsNextTime());
    Seconds(0.2);
    EXPECT_TRUE(timer.IsNextTime());
    EXPECT_FALSE(timer.IsNextTime());
    timer.ForceNextTime();
    EXPECT_TRUE(timer.IsNextTime());

    // The first value is the wait before the first firing, the second the interval after it. It
    // fires at 0.6 s and is next due about 5 s later, so 4 s on it is still silent.
    IntervalTime delayed(0.5f, 5);
    Seconds(0.6);
    EXPECT_TRUE(delayed.IsNextTime());
    Seconds(4);
    EXPECT_FALSE(delayed.IsNextTime());
}

TEST_F(UtilTest, HighIntervalTimeCarriesLatenessOver) {
    HighIntervalTime timer(1);
    EXPECT_TRUE(timer.IsNextTime()) << "the first poll fires";
    const float start = engine::Time::Seconds();
    EXPECT_FLOAT_EQ(timer.nextTime, start + 1);
    // Polled 0.3 s late: the next firing is 0.7 s after this poll.
    Seconds(1.3);
    const float now = engine::Time::Seconds();
    ASSERT_TRUE(timer.IsNextTime());
    EXPECT_NEAR(timer.nextTime - now, 1 - (now - (start + 1)), 1e-4);
    // The next due time counts from the last due time and not from the poll: start + 1 becomes
    // start + 2, although the poll came at start + 1.3. Lateness therefore does not add up.
    EXPECT_NEAR(timer.nextTime, start + 2, 1e-4);
}

TEST_F(UtilTest, RandomIntervalPollsAndReschedules) {
    IntervalRandomTime timer(1, 2);
    Frames(1);
    EXPECT_TRUE(timer.IsNextTime());
    EXPECT_TRUE(timer.IsNextTime()) << "IsNextTime does not reschedule";
    // This call tests and, when it fires, also draws the next wait between 1 and 2 s; IsNextTime
    // only tests.
    EXPECT_TRUE(timer.IsAutoNextTime());
    EXPECT_FALSE(timer.IsAutoNextTime());
    const float wait = timer.nextTime - engine::Time::Seconds();
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 2);
}

TEST_F(UtilTest, ListHelpers) {
    std::vector<int> list = {1, 2};
    // The value is already in the list, so it is not added a second time.
    ExtensionsUtil::ListAdds(list, 2);
    ExtensionsUtil::ListAdds(list, 3);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));

    engine::GameObject* a = engine().CreateObject("A");
    engine::GameObject* b = engine().CreateObject("B");
    engine::GameObject* c = engine().CreateObject("C");
    std::vector<engine::Ref<engine::GameObject>> refs = {a, b, c};
    engine::Destroy(c);
    // The frame completes the destruction, after which the entry for c in refs is a dead
    // reference.
    Frames(1);
    ExtensionsUtil::ListRemoves(refs, engine::Ref<engine::GameObject>(a));
    ASSERT_EQ(refs.size(), 1u) << "the removed entry and the destroyed one are gone";
    EXPECT_EQ(refs[0].get(), b);

    std::vector<int> deck = {0, 1, 2, 3, 4, 5, 6, 7};
    ExtensionsUtil::Shuffle(deck);
    // Comparing a sorted copy shows that no card was lost or doubled; it says nothing about the
    // order, which is random.
    std::vector<int> sorted = deck;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(UtilTest, RandomNumAvoidsTheStoredLevel) {
    Settings::SetInt("Level", 2);
    for (int i = 0; i < 50; ++i) {
        // The upper bound is excluded, so with level 2 stored only 1 and 3 can come out.
        const int v = ExtensionsUtil::RandomNum(1, 4);
        EXPECT_NE(v, 2);
        EXPECT_TRUE(v >= 1 && v < 4);
    }
    engine::Log::Capture capture;
    // The range from 2 up to but excluding 3 holds just the stored level, so it is returned with a
    // warning.
    EXPECT_EQ(ExtensionsUtil::RandomNum(2, 3), 2) << "no other index: no endless draw";
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "RandomNum"));
}

TEST_F(UtilTest, FreeParticleIsTheFirstNotPlaying) {
    std::vector<engine::ParticleEffect*> effects;
    for (int i = 0; i < 3; ++i)
        effects.push_back(engine()
                              .CreateObject("Burst" + std::to_string(i))
                              ->AddComponent<engine::ParticleEffect>());
    effects[0]->Play();
    EXPECT_EQ(ExtensionsUtil::ReturnInActiveParticle(effects), effects[1]);
    effects[1]->Play();
    effects[2]->Play();
    EXPECT_EQ(ExtensionsUtil::ReturnInActiveParticle(effects), effects[0]) << "all busy";
    // An empty list gives null, so callers have to check the result; a list with all effects busy
    // gives its first entry.
    EXPECT_EQ(ExtensionsUtil::ReturnInActiveParticle({}), nullptr);
}

TEST_F(UtilTest, ClosestActiveObject) {
    auto* near = engine().CreateObject("Near");
    auto* far = engine().CreateObject("Far");
    auto* hidden = engine().CreateObject("Hidden");
    near->transform().SetPosition({1, 0, 0});
    far->transform().SetPosition({5, 0, 0});
    // The nearest of the three, but inactive, so it must lose to the object at distance 1.
    hidden->transform().SetPosition({0.1f, 0, 0});
    hidden->SetActive(false);
    std::vector<engine::Transform*> list = {&far->transform(), &hidden->transform(),
                                            &near->transform()};
    EXPECT_EQ(ExtensionsUtil::GetClosestActiveDoll(list, {}), &near->transform());
    near->SetActive(false);
    far->SetActive(false);
    EXPECT_EQ(ExtensionsUtil::GetClosestActiveDoll(list, {}), nullptr);
}

TEST_F(UtilTest, HighScoreKeepsTheBestBalance) {
    auto* badge = engine().CreateObject("Badge");
    badge->SetActive(false);
    Settings::SetInt("Coins", 300);
    ExtensionsUtil::GetHighScore(badge, false);
    EXPECT_EQ(Settings::GetInt("HighCoins"), 300);
    EXPECT_TRUE(badge->activeSelf());
    Settings::SetInt("Coins", 200);
    ExtensionsUtil::GetHighScore(badge, false);
    EXPECT_EQ(Settings::GetInt("HighCoins"), 300);
    EXPECT_FALSE(badge->activeSelf());
    // A new best is stored even at game over; the second argument only keeps the badge hidden.
    Settings::SetInt("Coins", 400);
    ExtensionsUtil::GetHighScore(badge, true);
    EXPECT_EQ(Settings::GetInt("HighCoins"), 400);
    EXPECT_FALSE(badge->activeSelf()) << "a game-over screen does not show the badge";
}

TEST_F(UtilTest, LevelBoundsClampAndMap) {
    auto* o = engine().CreateObject("Bounds");
    auto* bounds = o->AddComponent<LevelBounds>();
    auto border = [&](const char* name, Vector3 at) {
        auto* b = engine().CreateObject(name);
        b->transform().SetPosition(at);
        return engine::Ref<engine::GameObject>(b);
    };
    // The entries go left, right, forward, back, up, down. They allow x from -2 to 2, y from 1 to
    // 3 and z from -4 to 4.
    bounds->allLimits = {border("L", {-2, 0, 0}), border("R", {2, 0, 0}), border("F", {0, 0, 4}),
                         border("B", {0, 0, -4}), border("U", {0, 3, 0}), border("D", {0, 1, 0})};
    EXPECT_EQ(bounds->GivePosition({1, 2, 3}), (Vector3{1, 2, 3}));
    // Each axis is clamped on its own: 9 to 2, -9 to 1 and 9 to 4.
    EXPECT_EQ(bounds->GivePosition({9, -9, 9}), (Vector3{2, 1, 4}));
    // The two fractions run along x and y: halfway from -2 to 2 is 0, halfway from 1 to 3 is 2.
    EXPECT_EQ(bounds->GiveWorldPos({0.5f, 0.5f}), (Vector3{0, 2, 0}));
    auto* probe = engine().CreateObject("Probe");
    probe->transform().SetPosition({7, 2, 0});
    EXPECT_EQ(bounds->provideLocalCoordinates(probe->transform()), (Vector3{0, 0.5f, 0.5f}));
    const Vector3 r = bounds->GetRandomPos();
    // Only x and z are drawn; y stays 0 whatever the upper and lower borders are.
    EXPECT_TRUE(r.x >= -2 && r.x <= 2 && r.y == 0 && r.z >= -4 && r.z <= 4);
    bounds->limiters = {bounds->allLimits.leftBorder, bounds->allLimits.forwardBorder};
    // The centre is the mean of the limiters: x (-2 + 0) / 2 = -1, z (0 + 4) / 2 = 2.
    EXPECT_EQ(bounds->GetCenterPos(), (Vector3{-1, 0, 2}));
}

TEST_F(UtilTest, ImageSpinsClockwise) {
    auto* o = engine().CreateObject("Spinner");
    o->AddComponent<ImageSpiner>();
    Seconds(0.25);
    // -200 degrees a second for about a quarter second, wrapped into [0, 360).
    const float z = o->transform().localEulerAngles().z;
    // 200 * 0.25 = 50 degrees back from 360 gives 310. The tolerance is the turn of one frame,
    // about 3.3 degrees, plus a little for rounding.
    EXPECT_NEAR(z, 360 - 200 * 0.25f, 200.0f / 60 + 0.01f);
}

}  // namespace
