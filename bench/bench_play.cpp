// The game's logic per frame, headless (no drawing): a board with every stack open and 30 coins
// in flight, and a bot that plays legal random moves with the settings store writing behind it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "App/CommandLine.h"
#include "App/GameHost.h"
#include "App/Headless/ScriptRunner.h"
#include "Engine/Core/Log.h"
#include "Engine/Tween/Tween.h"
#include "Game/Board/GameManager.h"
#include "Game/Stacks/StackMain.h"

namespace {

GameOptions Seeded(const std::filesystem::path& dir, uint64_t seed) {
    GameOptions options;
    options.dataDir = dir;
    options.seed = seed;
    return options;
}

// mkdtemp fills in the X's in place, so the template must be a writable array; the path copies the
// name before that array goes out of scope.
std::filesystem::path FreshDir() {
    char pattern[] = "/tmp/coinstack-bench-XXXXXX";
    return mkdtemp(pattern);
}

// Gives null when the object or its component is missing, so callers must check first.
GameManager* Board(GameHost& host) {
    auto* object = host.engine().Find("GameManager");
    return object ? object->GetComponent<GameManager>() : nullptr;
}

// Empties every stack and deals 30 coins that fly in from the board's spawn point.
void LaunchThirtyFlights(GameManager& gm) {
    int launched = 0;
    for (auto& stack : gm.allStack) {
        stack->RemoveAllCoins();
        stack->SetUnlocked();
    }
    // Each pass offers one coin to each stack until 30 are out: 12 stacks, say, would take two
    // full passes and 6 coins of a third, which the inner test cuts short. An empty allStack would
    // keep the outer loop running forever.
    while (launched < 30)
        for (auto& stack : gm.allStack)
            if (launched < 30) {
                stack->AddCoin(CoinNo::Coin1, false, 0.01f * launched, gm.spawnPosRot);
                ++launched;
            }
}

void BM_PlayFrameWithThirtyCoinsInFlight(benchmark::State& state) {
    engine::Log::SetEcho(false);
    const auto dir = FreshDir();
    {
        // This inner block destroys the host before remove_all deletes the folder it works in.
        GameHost host(Seeded(dir, 1));
        host.Seconds(3);
        GameManager* gm = Board(host);
        if (!gm) {
            state.SkipWithError("no board");
            return;
        }
        constexpr int kFrames = 30;  // half a second: every flight is still under way
        for (auto _ : state) {
            LaunchThirtyFlights(*gm);
            // The launch and this frame run off the clock; only the 30 frames after them are
            // timed.
            host.Frames(1);
            const auto start = std::chrono::steady_clock::now();
            host.Frames(kFrames);
            const auto spent = std::chrono::steady_clock::now() - start;
            // Dividing by the frame count reports the time of one frame: 30 frames in 3 ms count
            // as 100 microseconds.
            state.SetIterationTime(std::chrono::duration<double>(spent).count() / kFrames);
        }
        state.counters["tweens"] = engine::Tweens::ActiveCount();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlayFrameWithThirtyCoinsInFlight)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BotFramesPerSecond(benchmark::State& state) {
    engine::Log::SetEcho(false);
    const auto dir = FreshDir();
    constexpr double kSeconds = 60;
    {
        GameHost host(Seeded(dir, 7));
        std::ostringstream sink;
        ScriptRunner runner(host, sink);
        host.Seconds(3);
        int64_t frames = 0;
        for (auto _ : state) {
            RunBot(runner, kSeconds);
            // Each iteration adds 60 * 60 = 3600 frames, and the rate counter divides the sum by
            // elapsed real time: 7200 frames in 4 seconds show as 1800.
            frames += static_cast<int64_t>(kSeconds * 60);
        }
        state.counters["frames_per_second"] =
            benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BotFramesPerSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
