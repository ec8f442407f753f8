#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Settings/SettingsStore.h"
#include "Support/TempDir.h"

// A game process in miniature: a settings store in a fresh folder, an engine on the manual
// clock and a scene the test builds. Relaunch quits (settings on disk) and starts again on the
// same folder, as a new process would.
class ShellFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        dir_ = RandomDir("shell-test-");
        std::filesystem::create_directories(dir_);
        Launch();
    }
    void TearDown() override {
        Quit();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void Launch() {
        store_ = std::make_unique<engine::SettingsStore>(dir_ / "settings.db");
        engine::Settings::Bind(store_.get());
        engine_ = std::make_unique<engine::Engine>();
        engine_->AddFrameHook(engine::FrameStep::EndOfFrame,
                              [store = store_.get()] { store->EndFrame(); });
        if (build)
            build(*engine_);
    }
    void Quit() {
        engine_.reset();
        engine::Settings::Bind(nullptr);
        store_.reset();
    }
    void Relaunch() {
        Quit();
        Launch();
    }

    engine::Engine& engine() { return *engine_; }
    void Frames(int n) { engine_->RunFrames(n); }
    void Seconds(double s) { engine_->RunSeconds(s); }

    // Builds the scene of every launch; set before SetUp runs or before a Relaunch.
    std::function<void(engine::Engine&)> build;
    std::filesystem::path dir_;

  private:
    std::unique_ptr<engine::SettingsStore> store_;
    std::unique_ptr<engine::Engine> engine_;
};
