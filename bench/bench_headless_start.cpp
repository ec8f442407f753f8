// Whole-process headless start: exec to the first line on standard output (a settings dump on
// a data folder made by an earlier run), beside two references measured in the same rounds:
// a bare exec of the system's echo, and the game refusing an unknown option (its first line on
// standard error), which loads the same shared libraries and runs their initialisers but
// nothing of the game, the floor that linking sets. The gap between the floor and the game is
// the game's own start; the floor over the bare exec is what loading the libraries costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from fork to the child's first full line on `stream` (1 or 2); negative when it
// ended without one.
double MillisecondsToFirstLine(const std::vector<std::string>& args, int stream = 1) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 3 - stream);
        dup2(pipeFds[1], stream);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    char c = 0;
    bool line = false;
    while (!line && read(pipeFds[0], &c, 1) == 1)
        line = c == '\n';
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    char rest[4096];
    while (read(pipeFds[0], rest, sizeof rest) > 0) {
    }
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    return line ? ms : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_HeadlessStartToFirstLine(benchmark::State& state) {
    char pattern[] = "/tmp/coinstack-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    const std::string script = (dir / "dump.script").string();
    std::ofstream(script) << "dump settings\n";
    const std::vector<std::string> game = {
        COINSTACK_BINARY,        "--headless", "--seed", "1", "--data-dir",
        (dir / "data").string(), "--script",   script};
    const std::vector<std::string> floor = {COINSTACK_BINARY, "--no-such-option"};
    const std::vector<std::string> bare = {"/bin/echo", "a line"};
    MillisecondsToFirstLine(game);  // makes the data folder
    std::vector<double> games, floors, bares;
    bool ok = true;
    for (auto _ : state) {
        for (int round = 0; round < 15; ++round) {
            games.push_back(MillisecondsToFirstLine(game));
            floors.push_back(MillisecondsToFirstLine(floor, 2));
            bares.push_back(MillisecondsToFirstLine(bare));
            ok = ok && games.back() > 0 && floors.back() > 0 && bares.back() > 0;
        }
    }
    std::filesystem::remove_all(dir);
    if (!ok) {
        state.SkipWithError("a program ended without printing a line");
        return;
    }
    state.counters["game_ms"] = Median(games);
    state.counters["same_libraries_ms"] = Median(floors);
    state.counters["bare_exec_ms"] = Median(bares);
    state.counters["ratio_to_bare"] = Median(games) / Median(bares);
    state.counters["ratio_to_same_libraries"] = Median(games) / Median(floors);
}
BENCHMARK(BM_HeadlessStartToFirstLine)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
