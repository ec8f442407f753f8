/*
 * Runs the coin, delay and animator helpers of Extensions inside a started game. The coin balance
 * lives in two places, the stored total and the counter text on the persistent canvas, and the
 * tests watch when each one changes. Delayed work moves on only while host_->Seconds advances the
 * game. Tests of random amounts set the seed before each draw and check bounds instead of exact
 * values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "App/GameHost.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Settings/Settings.h"
#include "Engine/UI/Animator.h"
#include "Engine/UI/Graphic.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/PersistentCanvas.h"
#include "Shell/Screens/UiManager.h"
#include "Support/GameFixture.h"

namespace {

// Counter reads the text on screen, which may lag behind TotalCoins. MakeAnimator registers one
// clip and names it as the default, so the argument-free Play calls have something to start.
class ExtensionsTest : public GameFixture {
  protected:
    void SetUp() override { Start(3, 1); }
    std::string Counter() { return UiManager::Instance->allCanvas.persistent->coinTxt->text; }
    engine::Animator* MakeAnimator(const std::string& name) {
        auto* anim = host_->engine().CreateObject(name)->AddComponent<engine::Animator>();
        anim->clips["clip"] = 1;
        anim->defaultClip = "clip";
        return anim;
    }
};

// The total and the stored "Coins" value change in the call itself, while the label waits for the
// 0.5 seconds: it is unchanged at 0.45 and updated at 0.55.
TEST_F(ExtensionsTest, ScoreAdderStoresAtOnceAndShowsAfterTheWait) {
    const int start = UiManager::TotalCoins();
    const std::string before = Counter();
    Extensions::ScoreAdder(25, 0.5f, true, 0);
    EXPECT_EQ(UiManager::TotalCoins(), start + 25);
    EXPECT_EQ(engine::Settings::GetInt("Coins", 0), start + 25);
    host_->Seconds(0.45);
    EXPECT_EQ(Counter(), before);
    host_->Seconds(0.1);
    EXPECT_EQ(Counter(), std::to_string(start + 25));
}

// A negative amount subtracts, and with a zero wait the label changes without any frame being run.
TEST_F(ExtensionsTest, ScoreAdderWithoutWaitShowsAtOnce) {
    const int start = UiManager::TotalCoins();
    Extensions::ScoreAdder(-5, 0, false, 0);
    EXPECT_EQ(Counter(), std::to_string(start - 5));
}

// Removing 30 more than the balance leaves -30; the total is not clamped at zero.
TEST_F(ExtensionsTest, ScoreRemoverHasNoFloorAndShowsAtOnce) {
    const int start = UiManager::TotalCoins();
    Extensions::ScoreRemover(start + 30);
    EXPECT_EQ(UiManager::TotalCoins(), -30);
    EXPECT_EQ(Counter(), "-30");
}

// The delay starts counting only after a fixed step, so the callback may be late by that step plus
// one frame of 1/60 second, but never early. The -1 marks "not fired yet".
TEST_F(ExtensionsTest, WaitRunsAfterTheNextFixedStepAndTheDelay) {
    double firedAt = -1;
    const double start = Now();
    Extensions::Wait(UiManager::Instance, 0.3f, [&] { firedAt = Now(); });
    host_->Seconds(0.29);
    EXPECT_LT(firedAt, 0);
    host_->Seconds(0.1);
    EXPECT_GE(firedAt - start, 0.3);
    EXPECT_LE(firedAt - start, 0.3 + engine::Time::kFixedStep + 1.0 / 60 + 1e-6);
}

TEST_F(ExtensionsTest, WaitDiesWithItsHost) {
    engine::GameObject* hostObject = host_->engine().CreateObject("Host");
    auto* anchor = hostObject->AddComponent<engine::Animator>();
    bool fired = false;
    Extensions::Wait(anchor, 0.5f, [&] { fired = true; });
    host_->Seconds(0.2);
    engine::Destroy(hostObject);
    host_->Seconds(1);
    EXPECT_FALSE(fired);
    // A missing host starts nothing rather than crashing.
    Extensions::Wait(nullptr, 0, [&] { fired = true; });
    host_->Seconds(0.1);
    EXPECT_FALSE(fired);
}

// An empty callback is skipped, so only the first call counts.
TEST_F(ExtensionsTest, ExtensionCallRunsAtOnceWhenSet) {
    int calls = 0;
    Extensions::ExtensionCall(UiManager::Instance, [&] { ++calls; });
    Extensions::ExtensionCall(UiManager::Instance, {});
    EXPECT_EQ(calls, 1);
}

// The last idle entry wins: with a and c busy the answer is b. When all are busy the first entry
// is returned, so null comes back only for an empty list.
TEST_F(ExtensionsTest, GetAnimFromListPicksTheLastIdlePlayer) {
    engine::Animator* a = MakeAnimator("A");
    engine::Animator* b = MakeAnimator("B");
    engine::Animator* c = MakeAnimator("C");
    const Extensions::AnimList list{a, b, c};
    struct Case {
        std::vector<engine::Animator*> busy;
        engine::Animator* expected;
    };
    const Case cases[] = {
        {{}, c}, {{c}, b}, {{b, c}, a}, {{a, c}, b}, {{a, b, c}, a},
    };
    for (const Case& k : cases) {
        // Stops everything first, so that players started by the previous case do not count as
        // busy in this one.
        for (auto* anim : {a, b, c})
            anim->Stop();
        for (auto* anim : k.busy)
            anim->Play();
        EXPECT_EQ(Extensions::GetAnimFromList(list), k.expected) << k.busy.size();
    }
    EXPECT_EQ(Extensions::GetAnimFromList({}), nullptr);
}

// The first call picks b as the last idle player. By the second call b is still playing, so the
// choice falls to a; an empty list is accepted and does nothing.
TEST_F(ExtensionsTest, PlayRealAnimPlaysAndPlacesTheChosenPlayer) {
    engine::Animator* a = MakeAnimator("A");
    engine::Animator* b = MakeAnimator("B");
    Extensions::PlayRealAnim({a, b}, {1, 2, 3});
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FLOAT_EQ(b->transform()->position().y, 2);
    Extensions::PlayRealAnim({a, b});
    EXPECT_TRUE(a->IsPlaying());
    Extensions::PlayRealAnim({});
}

// Repeats over 200 seeds to spread the draws over the range, and checks that the returned amount
// is exactly what the total gained.
TEST_F(ExtensionsTest, ScoreAddWithoutMultiplierAddsBetween130And198) {
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        engine::Random::InitState(seed);
        const int start = UiManager::TotalCoins();
        const int added = Extensions::ScoreAdd(0);
        EXPECT_GE(added, 130);
        EXPECT_LE(added, 198);
        EXPECT_EQ(UiManager::TotalCoins(), start + added);
    }
}

TEST_F(ExtensionsTest, ScoreAddScalesWithTheMultiplier) {
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        engine::Random::InitState(seed);
        const int added = Extensions::ScoreAdd(100);
        // k in [2, 4): 200 or 300 on top of [130, 198].
        EXPECT_GE(added, 330);
        EXPECT_LE(added, 498);
    }
}

}  // namespace
