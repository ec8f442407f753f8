#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "App/GameHost.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Game/Board/GameManager.h"
#include "Game/Stacks/StackMain.h"
#include "Shell/Screens/UiManager.h"
#include "Support/TempDir.h"

// The test-support family: TestGame is one run of the game for a test, GameFixture the suite
// fixture around it, ShellFixture the same with a scene the test builds, and BoardTestHost
// (BoardTestHost.h) a TestGame with boards stored before the start.

// Only the data folder and seed matter to the game under test; everything else stays default so
// a fixture cannot drift from how the real game starts.
inline GameOptions SeededOptions(const std::filesystem::path& dir, uint64_t seed) {
    GameOptions options;
    options.dataDir = dir;
    options.seed = seed;
    return options;
}

// Presses that go through the real input path, as a player's would; the frame after is where
// the game handles them.
inline void TapObjectThen(GameHost& host, const engine::GameObject* object, int frames) {
    ASSERT_TRUE(host.TapObject(object).ok());
    host.Frames(frames);
}
inline void ClickPathThen(GameHost& host, const std::string& path, int frames) {
    ASSERT_TRUE(host.Click(path).ok()) << path;
    host.Frames(frames);
}
inline void ClickButtonThen(GameHost& host, engine::Button* button, int frames) {
    ASSERT_NE(button, nullptr);
    engine::Canvas* canvas = engine::Canvas::Of(*button->transform());
    ASSERT_NE(canvas, nullptr);
    host.TapScreen(canvas->ScreenRect(*button->transform()).Center());
    host.Frames(frames);
}

// One run of the game on the manual clock over a data folder of its own. The scene is the whole
// game unless build is set. Log lines would drown the test output; tests that care capture them.
class TestGame {
  public:
    TestGame() { engine::Log::SetEcho(false); }
    // The game goes before its folder, which has its settings file open until then.
    ~TestGame() { host_.reset(); }
    TestGame(const TestGame&) = delete;
    TestGame& operator=(const TestGame&) = delete;

    // A fresh install: nothing left from an earlier run in the folder. Suites differ in seed and
    // in how many frames run before the test, so both are arguments rather than fixed here.
    void Start(std::optional<uint64_t> seed, int frames = 0) {
        host_.reset();
        std::filesystem::remove_all(dir_);
        Open(seed);
        if (frames > 0)
            host_->Frames(frames);
    }
    // Starts on a folder that already holds what store wrote, as an earlier run would have left
    // it: the store only exists once a host does, hence the relaunch.
    void StartWith(uint64_t seed, const std::function<void()>& store, int frames = 0) {
        Start(seed);
        store();
        host_->Relaunch();
        if (frames > 0)
            host_->Frames(frames);
    }

    GameHost& host() { return *host_; }
    engine::Engine& engine() { return host_->engine(); }
    UiManager& ui() { return *UiManager::Instance; }
    GameManager& gm() { return *UiManager::Instance->gameManager; }
    StackMain& Stack(int i) { return *gm().allStack.at(static_cast<size_t>(i)); }
    double Now() { return host_->engine().time().time; }
    // Active in the hierarchy, which is what a player can see; a missing object is not shown.
    bool Shown(const std::string& path) {
        auto* object = host_->engine().Find(path);
        return object && object->activeInHierarchy();
    }
    void Frames(int count) { host_->Frames(count); }
    void Seconds(double seconds) { host_->Seconds(seconds); }
    void Relaunch() { host_->Relaunch(); }
    // Suites wait different numbers of frames after a press for what they check to settle.
    void TapStack(int i, int frames) { TapObjectThen(*host_, Stack(i).gameObject(), frames); }
    void ClickPath(const std::string& path, int frames) { ClickPathThen(*host_, path, frames); }

    // The scene of every launch when set; set it before the start or before a Relaunch.
    std::function<void(engine::Engine&)> build;

  protected:
    // Opens the game on the folder as it is.
    void Open(std::optional<uint64_t> seed) {
        GameOptions options;
        options.dataDir = dir_;
        options.seed = seed;
        if (build)
            options.buildScene = [this](engine::Engine& e) {
                if (build)
                    build(e);
            };
        host_ = std::make_unique<GameHost>(std::move(options));
    }

    TempDir folder_{"game"};
    std::filesystem::path dir_ = folder_.path();
    std::unique_ptr<GameHost> host_;
};

// The whole game for a suite of tests.
class GameFixture : public ::testing::Test, public TestGame {
  protected:
    void TearDown() override { host_.reset(); }
};

// A game process in miniature: a scene the test builds (set build before SetUp runs or before a
// Relaunch), unseeded, on a fresh folder.
class ShellFixture : public GameFixture {
  protected:
    ShellFixture() {
        build = [](engine::Engine&) {};
    }
    void SetUp() override { Start(std::nullopt); }
};
