// A window session written by the recorder replays headless to the same game.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "App/GameHost.h"
#include "App/Headless/GameCommands.h"
#include "App/Headless/ScriptRunner.h"
#include "App/Headless/SessionCommands.h"
#include "App/Headless/ShopCommands.h"
#include "App/SessionRecorder.h"
#include "Engine/Core/Camera.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Engine/UI/Canvas.h"
#include "Engine/Window/Window.h"
#include "Game/Board/GameManager.h"
#include "Game/Stacks/StackMain.h"
#include "Shell/Screens/UiManager.h"
#include "Support/TempDir.h"

namespace {

using nlohmann::json;

constexpr uint64_t kSeed = 77;

GameOptions RecordingOptions(const std::filesystem::path& dir) {
    GameOptions options;
    options.dataDir = dir;
    options.seed = kSeed;
    options.frameSeconds = 1.0 / 60.0;
    // The shop's pages would answer in real time, which no replay repeats to the frame.
    options.webView = false;
    return options;
}

// What the replay must reproduce: the board, the balance, the level and its goals.
json GameOf(const json& dump) {
    json game;
    for (const char* key : {"coins", "level", "unlockedCoin", "nextGoal", "goals", "stacks",
                            "mergeQueue", "selected", "tutorial"})
        game[key] = dump.value(key, json());
    return game;
}

// A player in the window, on SDL's dummy video driver: real window events through the real
// front end's path (events, the recorder, one frame), at random places that matter: the
// stacks, the board buttons, anywhere, now and then the focus away and back, and a field typed
// into when one has the focus.
class WindowPlayer {
  public:
    WindowPlayer(GameHost& host, engine::Window& window, SessionRecorder& recorder)
        : host_(host), window_(window), recorder_(recorder) {}

    void Play(int frames, std::mt19937& random) {
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        for (int frame = 0; frame < frames;) {
            const int kind = pick(100);
            if (kind < 55)
                ClickAt(PointOfStack(pick(12)));
            else if (kind < 75)
                ClickAt(PointOfPath(kButtons[pick(3)]));
            else if (kind < 85)
                ClickAt({float(pick(540)), float(pick(960))});
            else if (kind < 90) {
                window_.SimulateWindowEvent(engine::WindowEvent::FocusLost);
                Run(1 + pick(20));
                window_.SimulateWindowEvent(engine::WindowEvent::FocusGained);
            } else if (kind < 93) {
                window_.SimulateText("12/30");
                window_.SimulateBackspace();
            }
            const int idle = 1 + pick(90);
            Run(idle);
            frame += idle + 6;
        }
    }

  private:
    static constexpr const char* kButtons[] = {"Canvas/Play/DealButton", "Canvas/Play/MergeButton",
                                               "Canvas/Play/ShuffleButton"};

    // One frame as Window::Run makes it.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(window_.PumpEvents());
            recorder_.BeforeFrame(host_.engine().input());
            host_.engine().Frame();
        }
    }
    // A press held for a few frames, as a finger would.
    void ClickAt(engine::Vector2 screen) {
        const int x = static_cast<int>(screen.x), y = 960 - 1 - static_cast<int>(screen.y);
        window_.SimulateMouse(true, x, y);
        Run(2);
        window_.SimulateMouse(false, x, y);
        Run(4);
    }
    engine::Vector2 PointOfStack(int index) {
        GameManager* board = UiManager::Instance->gameManager.get();
        const engine::Vector3 p = engine::Camera::main()->WorldToScreenPoint(
            board->allStack[static_cast<size_t>(index)]->transform()->position());
        return {p.x, p.y};
    }
    engine::Vector2 PointOfPath(const char* path) {
        engine::GameObject* object = host_.engine().Find(path);
        return engine::Canvas::Of(object->transform())->ScreenRect(object->transform()).Center();
    }

    GameHost& host_;
    engine::Window& window_;
    SessionRecorder& recorder_;
};

TEST(RecordReplay, ARecordedWindowSessionReplaysHeadlessToTheSameGame) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::Log::SetEcho(false);
    // A longer session: RECORD_SECONDS of play (5 minutes: 300).
    const char* asked = std::getenv("RECORD_SECONDS");
    const int frames = 60 * (asked && *asked ? std::max(1, std::atoi(asked)) : 40);
    std::ostringstream script;
    json recorded;
    {
        TempDir dir("record");
        SessionRecorder recorder(script, kSeed);
        GameHost host(RecordingOptions(dir.path()));
        // Past the tutorial, where deals draw from the shared generator: the replay starts
        // from the same stored values, given in front of the recorded lines.
        engine::Settings::SetInt("tutoDone", 1);
        engine::Settings::SetInt("FirstGame", 1);
        host.Relaunch();
        engine::Window window(host.engine());
        ASSERT_TRUE(window.IsOpen());
        recorder.Attach(host.engine());
        WireKeyboard(window, host.engine(), &recorder);
        WindowPlayer player(host, window, recorder);
        std::mt19937 random(5);
        player.Play(frames, random);
        recorder.Finish();
        recorded = GameOf(GameDump());
    }
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_NE(script.str().find("--seed 77"), std::string::npos) << "the seed is in the header";

    TempDir dir("replay");
    GameHost host(RecordingOptions(dir.path()));
    std::ostringstream out, errors;
    ScriptRunner runner(host, out);
    AddGameCommands(runner);
    AddShopCommands(runner);
    AddSessionCommands(runner);
    std::istringstream in("set tutoDone int 1\nset FirstGame int 1\nrelaunch\n" + script.str());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(runner.Run(in, errors), 0) << errors.str();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The replay's last line is the session's closing dump.
    std::string last, line;
    for (std::istringstream lines(out.str()); std::getline(lines, line);)
        if (!line.empty())
            last = line;
    const json replayed = GameOf(json::parse(last));
    EXPECT_EQ(replayed, recorded);
    EXPECT_NE(recorded["coins"], 170) << "the session played: coins moved";
    std::cout << "[ replay ] " << frames / 60 << " s of window play replayed in " << seconds
              << " s, same game: " << (replayed == recorded ? "yes" : "no") << "\n";
}

}  // namespace
