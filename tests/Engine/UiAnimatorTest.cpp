/*
 * Checks that animator clips and particle bursts start, advance and end on the engine's game time.
 * The tests step a real Engine with RunSeconds or RunFrames, then read IsPlaying together with
 * NormalizedTime or Progress. Those values tell two endings apart: running out leaves them at 1,
 * while Stop puts them back to 0. The animator tests share a fixture with two clips, and the
 * particle tests build an engine of their own.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/UI/Animator.h"
#include "Engine/UI/ParticleEffect.h"

namespace engine {
namespace {

// The manual clock runs 60 frames a second, so every check sits a few frames off each edge.
class UiAnimatorTest : public ::testing::Test {
  protected:
    UiAnimatorTest() {
        object = engine.CreateObject("Coin");
        animator = object->AddComponent<Animator>();
        animator->clips = {{"Pop", 0.5f}, {"Spin", 2.0f}};
        // Play without a name falls back to this clip, which is why a bare Play() is expected to
        // start Pop.
        animator->defaultClip = "Pop";
    }
    Engine engine;
    GameObject* object = nullptr;
    Animator* animator = nullptr;
};

TEST_F(UiAnimatorTest, ClipPlaysForItsLengthInGameTime) {
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0);
    animator->Play();
    EXPECT_EQ(animator->currentClip(), "Pop");
    engine.RunSeconds(0.4);
    EXPECT_TRUE(animator->IsPlaying());
    // 0.4 s of a 0.5 s clip is 0.8. Another 0.15 s makes 0.55 s, past the end, where the value
    // rests at 1.
    EXPECT_NEAR(animator->NormalizedTime(), 0.8f, 0.02f);
    engine.RunSeconds(0.15);
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1);

    // Slowed game time stretches the clip: 0.5 s of game time is about 60 frames at half speed.
    engine.time().timeScale = 0.5;
    animator->Play("Pop");
    // 56 frames give 56 / 60 * 0.5 = 0.47 s, just short of the end, and six more give 0.52 s, just
    // past it.
    engine.RunFrames(56);
    EXPECT_TRUE(animator->IsPlaying());
    engine.RunFrames(6);
    EXPECT_FALSE(animator->IsPlaying());
}

TEST_F(UiAnimatorTest, LoopPlaysUntilStoppedAndReplayRestarts) {
    animator->loop = true;
    animator->Play("Spin");
    engine.RunSeconds(5.0);
    EXPECT_TRUE(animator->IsPlaying());
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 0.02f) << "wraps every two seconds";
    animator->Stop();
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0);

    animator->loop = false;
    animator->Play("Spin");
    engine.RunSeconds(1.5);
    // Without a restart the two runs would add up to 3 s and end the 2 s clip. Counted from here
    // it stands at 1.5 s, and the 0.6 s below takes it to 2.1 s.
    animator->Play("Spin");
    engine.RunSeconds(1.5);
    EXPECT_TRUE(animator->IsPlaying()) << "a replay counts from its own start";

    engine.RunSeconds(0.6);
    ASSERT_FALSE(animator->IsPlaying());
    animator->loop = true;
    EXPECT_FALSE(animator->IsPlaying()) << "a finished clip does not come back by looping later";
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1);
}

TEST_F(UiAnimatorTest, UnknownClipIsNotPlayedAndSaysSo) {
    Log::SetEcho(false);
    Log::Capture log;
    animator->Play("Spin");
    animator->Play("Spinn");
    EXPECT_EQ(animator->currentClip(), "Spin") << "the playing clip goes on";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Spinn"));
    animator->defaultClip.clear();
    animator->Stop();
    // With Spin stopped and no default clip left, a bare Play has nothing to start.
    animator->Play();
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_FLOAT_EQ(animator->ClipLength("Spinn"), 0);
    Log::SetEcho(true);
}

TEST(UiParticleEffectTest, BurstRunsForItsDuration) {
    Engine engine;
    auto* sparks = engine.CreateObject("Sparks")->AddComponent<ParticleEffect>();
    sparks->duration = 0.6f;
    EXPECT_FALSE(sparks->IsPlaying());
    EXPECT_FLOAT_EQ(sparks->Progress(), 0);
    sparks->Play();
    engine.RunSeconds(0.3);
    EXPECT_TRUE(sparks->IsPlaying());
    EXPECT_NEAR(sparks->Progress(), 0.5f, 0.03f);
    engine.RunSeconds(0.35);
    EXPECT_FALSE(sparks->IsPlaying());
    EXPECT_FLOAT_EQ(sparks->Progress(), 1);

    sparks->Play();
    engine.RunSeconds(0.1);
    sparks->Stop();
    EXPECT_FALSE(sparks->IsPlaying());
    EXPECT_FLOAT_EQ(sparks->Progress(), 0);
}

TEST(UiParticleEffectTest, PlayOnAwakeStartsWithItsObject) {
    Engine engine;
    auto* prefab = engine.CreateTemplate("Burst");
    auto* effect = prefab->AddComponent<ParticleEffect>();
    effect->playOnAwake = true;
    engine.RunSeconds(2);
    EXPECT_FALSE(effect->IsPlaying()) << "a template never wakes";

    auto* copy = engine.Instantiate(*prefab)->GetComponent<ParticleEffect>();
    EXPECT_TRUE(copy->IsPlaying());
    // The duration is left at its default, which these two checks place between 0.9 s and 1.05 s.
    engine.RunSeconds(0.9);
    EXPECT_TRUE(copy->IsPlaying());
    engine.RunSeconds(0.15);
    EXPECT_FALSE(copy->IsPlaying());

    // Shown again, it bursts again, as a flourish that is switched on for every reward.
    copy->gameObject()->SetActive(false);
    copy->gameObject()->SetActive(true);
    EXPECT_TRUE(copy->IsPlaying());
    EXPECT_LT(copy->Progress(), 0.01f);
}

}  // namespace
}  // namespace engine
