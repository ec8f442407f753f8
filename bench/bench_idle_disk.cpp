// Disk written by a minute of idle play: the whole game on its real settings file, frames paced
// at 60 a second of real time (the settings writer spaces its commits in real time), and nobody
// touching the board while the game's timers keep storing their values.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "App/GameHost.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/SettingsStore.h"

namespace {

using Clock = std::chrono::steady_clock;

struct IoCounters {
    double written = 0;  // bytes handed to write calls ("wchar")
    double dirtied = 0;  // bytes of page cache the process made dirty ("write_bytes")
};

IoCounters ReadIo() {
    IoCounters io;
    std::ifstream in("/proc/self/io");
    for (std::string name; in >> name;) {
        double value = 0;
        in >> value;
        if (name == "wchar:")
            io.written = value;
        else if (name == "write_bytes:")
            io.dirtied = value;
    }
    return io;
}

void PlayPaced(GameHost& host, double seconds) {
    const auto frame = std::chrono::microseconds(16667);
    auto next = Clock::now();
    const auto end = next + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        host.Frames(1);
        next += frame;
        std::this_thread::sleep_until(next);
    }
}

void BM_IdlePlayDiskPerMinute(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    char pattern[] = "/tmp/coinstack-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    engine::Log::SetEcho(false);
    for (auto _ : state) {
        GameOptions options;
        options.dataDir = dir;
        options.seed = 1;
        GameHost host(std::move(options));
        PlayPaced(host, 3);  // the start and the first deal are not idle play
        host.settings().Flush();
        const IoCounters before = ReadIo();
        const auto commitsBefore = host.settings().CommitCount();
        PlayPaced(host, seconds);
        host.settings().Flush();
        const IoCounters after = ReadIo();
        const double perMinute = 60.0 / seconds / 1024.0;
        state.counters["KB_written_per_min"] = (after.written - before.written) * perMinute;
        state.counters["KB_dirtied_per_min"] = (after.dirtied - before.dirtied) * perMinute;
        state.counters["commits_per_s"] =
            static_cast<double>(host.settings().CommitCount() - commitsBefore) / seconds;
    }
    engine::Log::SetEcho(true);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_IdlePlayDiskPerMinute)
    ->Arg(60)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
