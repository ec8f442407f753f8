// Whole-process start-up: the headless program from exec to the end of its first frame (it
// runs one frame and quits, so the figure is an upper bound of start to first frame).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void RunOnce(const std::string& dataDir, const std::string& script) {
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(COINSTACK_BINARY, COINSTACK_BINARY, "--headless", "--seed", "1", "--data-dir",
              dataDir.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

void BM_HeadlessStartToFirstFrame(benchmark::State& state) {
    char pattern[] = "/tmp/coinstack-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string script = dir + "/one-frame.script";
    std::ofstream(script) << "frames 1\n";
    RunOnce(dir + "/data", script);  // the first run creates the settings file
    for (auto _ : state)
        RunOnce(dir + "/data", script);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HeadlessStartToFirstFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same start, with the first frame drawn (offscreen, software) and written out as PNG.
void BM_StartToFirstFrameDrawn(benchmark::State& state) {
    char pattern[] = "/tmp/coinstack-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string script = dir + "/first-picture.script";
    std::ofstream(script) << "frames 1\nscreenshot " << dir << "/first.png\n";
    RunOnce(dir + "/data", script);
    for (auto _ : state)
        RunOnce(dir + "/data", script);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartToFirstFrameDrawn)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
