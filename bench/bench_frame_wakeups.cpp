// Whole-process cost of a frame beside the threads behind it: the headless program runs 36,000
// frames (ten minutes of game time) and the bot plays a minute, each measured from the kernel's
// account of the child (wait4): voluntary context switches and CPU time over every thread.
// A run of one frame is the reference measured alongside, so start-up is taken out of both.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Usage {
    double cpuSeconds = 0;
    double voluntarySwitches = 0;
};

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

Usage RunChild(std::vector<std::string> args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(COINSTACK_BINARY));
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(COINSTACK_BINARY, argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, -1};
    return {Seconds(usage.ru_utime) + Seconds(usage.ru_stime), static_cast<double>(usage.ru_nvcsw)};
}

class Folder {
  public:
    Folder() {
        char pattern[] = "/tmp/coinstack-bench-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    std::string Script(const std::string& name, const std::string& text) const {
        const std::string file = path_ + "/" + name;
        std::ofstream(file) << text;
        return file;
    }
    // A data folder of its own for every run, so each starts as a first launch does.
    std::string Data() { return path_ + "/data" + std::to_string(++runs_); }

  private:
    std::string path_;
    int runs_ = 0;
};

std::vector<std::string> Headless(Folder& folder, const std::string& script) {
    return {"--headless", "--no-webview", "--seed",   "1",
            "--data-dir", folder.Data(),  "--script", script};
}

// One run of the script and one of the reference, each on a first launch's data folder.
struct Pair {
    Usage reference, measured;
    bool ok() const { return reference.cpuSeconds >= 0 && measured.cpuSeconds >= 0; }
};

Pair RunPair(Folder& folder, const std::string& script, const std::vector<std::string>& extra) {
    const std::string one = folder.Script("one.script", "frames 1\n");
    Pair pair;
    pair.reference = RunChild(Headless(folder, one));
    auto args = Headless(folder, script);
    args.insert(args.end(), extra.begin(), extra.end());
    pair.measured = RunChild(args);
    return pair;
}

// Game logic and settings alone: the frames do nothing a player would see, so what the process
// spends beyond the one-frame run is the frame loop and the settings writer behind it.
void BM_Frames36000(benchmark::State& state) {
    Folder folder;
    const std::string many = folder.Script("many.script", "frames 36000\n");
    Usage start, run;
    for (auto _ : state) {
        const Pair pair = RunPair(folder, many, {});
        if (!pair.ok()) {
            state.SkipWithError("the headless program failed");
            return;
        }
        start.cpuSeconds += pair.reference.cpuSeconds;
        start.voluntarySwitches += pair.reference.voluntarySwitches;
        run.cpuSeconds += pair.measured.cpuSeconds;
        run.voluntarySwitches += pair.measured.voluntarySwitches;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["voluntary_switches"] = run.voluntarySwitches / n;
    state.counters["start_switches"] = start.voluntarySwitches / n;
    state.counters["cpu_us_per_frame"] = (run.cpuSeconds - start.cpuSeconds) / n / 36000 * 1e6;
}
BENCHMARK(BM_Frames36000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The bot taps and presses every sixth frame, so settings change often: frames per second of
// CPU time over every thread of the process, start-up taken out.
void BM_BotFramesPerCpuSecond(benchmark::State& state) {
    Folder folder;
    const std::string none = folder.Script("none.script", "");
    double cpu = 0, switches = 0;
    for (auto _ : state) {
        const Pair pair = RunPair(folder, none, {"--bot", "60"});
        if (!pair.ok()) {
            state.SkipWithError("the headless program failed");
            return;
        }
        cpu += pair.measured.cpuSeconds - pair.reference.cpuSeconds;
        switches += pair.measured.voluntarySwitches;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frames_per_cpu_second"] = 3600 / (cpu / n);
    state.counters["voluntary_switches"] = switches / n;
}
BENCHMARK(BM_BotFramesPerCpuSecond)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
