#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "App/Headless/SettingsDump.h"
#include "Engine/Core/Engine.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Settings/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

// A store in a throwaway folder, removed again when the benchmark is done.
class BenchStore {
  public:
    BenchStore() {
        std::string pattern = (fs::temp_directory_path() / "bench-settings-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        folder_ = pattern;
        store_.emplace(folder_ / "settings.db");
    }
    ~BenchStore() {
        store_.reset();
        fs::remove_all(folder_);
    }
    engine::SettingsStore& operator*() { return *store_; }

  private:
    fs::path folder_;
    std::optional<engine::SettingsStore> store_;
};

std::array<std::string, 10> SlotKeys() {
    std::array<std::string, 10> keys;
    for (int i = 0; i < 10; ++i)
        keys[i] = "Stack3Coin" + std::to_string(i);
    return keys;
}

// A coin move: ten stack slots rewritten, then the frame ends.
void PlayMove(engine::SettingsStore& store, const std::array<std::string, 10>& keys, int move) {
    static const std::array<std::string, 3> coins = {"gold", "silver", "copper"};
    for (int i = 0; i < 10; ++i)
        store.SetString(keys[i], coins[(move + i) % 3]);
    store.EndFrame();
}

// Back to back, so the writer is always mid-commit and EndFrame usually merges into a waiting
// batch: the busiest case for the main thread.
void BM_MoveFrameMainThread(benchmark::State& state) {
    BenchStore store;
    const auto keys = SlotKeys();
    int move = 0;
    for (auto _ : state)
        PlayMove(*store, keys, ++move);
    (*store).Flush();
}
BENCHMARK(BM_MoveFrameMainThread)->Unit(benchmark::kMicrosecond);

// The same move as game code makes it, through the static facade: each call finds the store
// bound to the current engine first.
void BM_MoveFrameThroughFacade(benchmark::State& state) {
    engine::Engine engine;
    BenchStore store;
    engine::Settings::Bind(engine, &*store);
    static const std::array<std::string, 3> coins = {"gold", "silver", "copper"};
    const auto keys = SlotKeys();
    int move = 0;
    for (auto _ : state) {
        ++move;
        for (int i = 0; i < 10; ++i)
            engine::Settings::SetString(keys[i], coins[(move + i) % 3]);
        (*store).EndFrame();
    }
    (*store).Flush();
}
BENCHMARK(BM_MoveFrameThroughFacade)->Unit(benchmark::kMicrosecond);

// Frames spaced 1 ms apart, as in play: the writer is asleep when EndFrame hands over, so the
// cost includes waking it. Only the settings calls are timed.
void BM_MoveFramePaced(benchmark::State& state) {
    BenchStore store;
    const auto keys = SlotKeys();
    int move = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PlayMove(*store, keys, ++move);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    (*store).Flush();
}
BENCHMARK(BM_MoveFramePaced)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// What the frame would pay if it waited for the commit: the figure the writer thread keeps off
// the main thread.
void BM_MoveFrameCommitted(benchmark::State& state) {
    BenchStore store;
    const auto keys = SlotKeys();
    int move = 0;
    for (auto _ : state) {
        PlayMove(*store, keys, ++move);
        (*store).Flush();
    }
}
BENCHMARK(BM_MoveFrameCommitted)->Unit(benchmark::kMicrosecond);

void BM_ReadSlot(benchmark::State& state) {
    BenchStore store;
    const auto keys = SlotKeys();
    PlayMove(*store, keys, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize((*store).GetString(keys[3]));
}
BENCHMARK(BM_ReadSlot);

void BM_ReadSlotThroughFacade(benchmark::State& state) {
    engine::Engine engine;
    BenchStore store;
    engine::Settings::Bind(engine, &*store);
    const auto keys = SlotKeys();
    PlayMove(*store, keys, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Settings::GetString(keys[3]));
}
BENCHMARK(BM_ReadSlotThroughFacade);

// The script's `dump settings` of a store with that many keys: it must grow with the keys, not
// with their square.
void BM_DumpSettings(benchmark::State& state) {
    BenchStore store;
    for (int64_t i = 0; i < state.range(0); ++i)
        (*store).SetString("Key" + std::to_string(i), "value " + std::to_string(i));
    (*store).EndFrame();
    for (auto _ : state)
        benchmark::DoNotOptimize(SettingsDump(*store));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DumpSettings)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
