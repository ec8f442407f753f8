/*
 * Checks that the stored gameCounter rises once per process start and not when a scene is loaded
 * again. Relaunch stands in for a new process, because it drops the engine but keeps the settings
 * folder.
 */
#include "Support/GameFixture.h"
#include "Util/GameSessionCounter.h"

namespace {

class SessionCounterTest : public ShellFixture {
  protected:
    void SetUp() override {
        build = [](engine::Engine& e) {
            e.CreateObject("GameSessionCounter")->AddComponent<GameSessionCounter>();
        };
        ShellFixture::SetUp();
    }
};

TEST_F(SessionCounterTest, CountsLaunchesNotSceneReloads) {
    EXPECT_EQ(engine::Settings::GetInt("gameCounter"), 1);
    ASSERT_NE(GameSessionCounter::instance, nullptr);
    EXPECT_EQ(GameSessionCounter::instance->gameCounterMain, 1);

    // A reload brings a second counter along: it removes itself and counts nothing.
    engine().AddScene("Again", build);
    // The same builder runs again inside the living engine, so the count must stay at 1.
    engine().LoadScene("Again");
    Frames(1);
    EXPECT_EQ(engine::Settings::GetInt("gameCounter"), 1);
    ASSERT_NE(GameSessionCounter::instance, nullptr);

    Relaunch();
    EXPECT_EQ(engine::Settings::GetInt("gameCounter"), 2);
    EXPECT_EQ(GameSessionCounter::instance->gameCounterMain, 2);
}

}  // namespace
