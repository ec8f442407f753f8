#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "App/CommandResult.h"
#include "App/NoticeBanner.h"
#include "Engine/Core/Engine.h"

namespace engine {
class SettingsStore;
}
class EmbeddedSandbox;
class PendingOrderJournal;

struct GameOptions {
    std::filesystem::path dataDir;
    // With a seed the run repeats exactly: the shared generator and the wall clock are fixed.
    std::optional<uint64_t> seed;
    std::optional<std::filesystem::path> deployment;
    // The scene to build; the whole game when empty.
    std::function<void(engine::Engine&)> buildScene;
    // False: web views never show pages here (the checkout takes the system browser instead).
    bool webView = true;
    // The browser program behind web views (path or name on PATH); empty for the usual search.
    std::string browser;
    // Frames of the manual clock; 0 runs on the real clock (the window).
    double frameSeconds = 1.0 / 60.0;
    // Hears each notice for the player once, besides the banner (a headless run prints them).
    std::function<void(const std::string&)> onNotice;
};

// One run of the game on its data folder: the settings store, the engine and the scene. It can
// quit and start again on the same folder as a new process would (a relaunch), and it drives
// presses through the engine's input path the way a finger would.
class GameHost {
  public:
    // Throws std::runtime_error with a clear message when the data folder cannot be used.
    explicit GameHost(GameOptions options);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::SettingsStore& settings() { return *store_; }
    const GameOptions& options() const { return options_; }
    // The sandbox this run serves its shop from, or nothing when it uses real services.
    EmbeddedSandbox* sandbox() { return sandbox_.get(); }

    void Frames(int count);
    void Seconds(double seconds);
    // Ends the game as a quit would (settings made durable) and starts it again.
    void Relaunch();

    // A press and release at a screen point, handled in the next frame's input step.
    void TapScreen(engine::Vector2 screenPoint);
    // A press and release at the centre of the UI object at a scene path; fails with what went
    // wrong (no such object, not a UI object). The press is handled in the next frame.
    CommandResult Click(std::string_view path);
    CommandResult ClickObject(const engine::GameObject* object);
    // A press on the centre of an object's collider as the camera shows it.
    CommandResult TapObject(const engine::GameObject* object);

    // Reports notices that came up after the last frame (a save failing on the way out).
    void ReportNotices() { banner_.ReportNew(); }

    // Runs one frame when a press was queued, so the press is handled.
    CommandResult FrameIfFine(CommandResult queued) {
        if (queued)
            Frames(1);
        return queued;
    }

    // Where settings live when no folder is given: the user's data folder.
    static std::filesystem::path DefaultDataDir();
    // The fixed instant a seeded run's wall clock starts at (2026-01-01 00:00:00 UTC).
    static constexpr double kSeededWallStart = 1767225600.0;

  private:
    void Launch();
    void WatchOpenOrders();
    void ShowLateCredits(PendingOrderJournal& journal);
    void Quit();

    GameOptions options_;
    std::unique_ptr<engine::SettingsStore> store_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<EmbeddedSandbox> sandbox_;
    double nextWallStart_ = kSeededWallStart;
    std::optional<double> creditNoticeUntil_;  // unscaled seconds
    NoticeBanner banner_;
};
