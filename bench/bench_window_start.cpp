// Whole-process window start-up under the session's display (a virtual one will do): the game
// from exec to its first picture presented, beside the least an SDL2 program does to show one
// (video, a window, SDL's software renderer, one clear and present), measured in interleaved
// rounds; the ratio is what the game adds. Both report their first present on standard error.
// Without a display there is nothing to measure and the benchmark says so.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// The few SDL2 calls the minimal program makes, declared here: the benchmarks see no SDL
// headers, and these are SDL2's stable C interface.
extern "C" {
struct SDL_Window;
struct SDL_Renderer;
int SDL_Init(unsigned flags);
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, unsigned flags);
int SDL_SetHint(const char* name, const char* value);
SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, unsigned flags);
int SDL_RenderClear(SDL_Renderer* renderer);
void SDL_RenderPresent(SDL_Renderer* renderer);
void SDL_Delay(unsigned ms);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kMinimalFlag = "--minimal-sdl-window";
constexpr unsigned kInitVideo = 0x20, kWindowShown = 0x4, kWindowResizable = 0x20,
                   kRendererSoftware = 0x1, kCentered = 0x2FFF0000;

int MinimalSdlWindow() {
    if (SDL_Init(kInitVideo) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("minimal", kCentered, kCentered, 540, 960,
                                          kWindowShown | kWindowResizable);
    SDL_SetHint("SDL_FRAMEBUFFER_ACCELERATION", "0");
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, kRendererSoftware) : nullptr;
    if (!renderer)
        return 1;
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::fputs("window: first picture shown\n", stderr);
    std::fflush(stderr);
    SDL_Delay(10000);  // the benchmark ends it once it has read the line
    return 0;
}

// Milliseconds from fork to the child's line on standard error, or a negative number when the
// child ended without saying it.
double MillisecondsToFirstPicture(const std::vector<std::string>& args) {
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
        dup2(pipeFds[1], 2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string seen;
    char buffer[4096];
    bool shown = false;
    while (!shown) {
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        seen.append(buffer, static_cast<size_t>(got));
        shown = seen.find("window: first picture shown") != std::string::npos;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    kill(child, SIGKILL);
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    return shown ? ms : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string self;

void BM_WindowStartRatioToMinimalSdl(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run for a virtual one)");
        return;
    }
    char pattern[] = "/tmp/coinstack-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    const std::vector<std::string> game = {COINSTACK_BINARY, "--no-webview",         "--seed", "1",
                                           "--data-dir",     (dir / "data").string()};
    const std::vector<std::string> minimal = {self, kMinimalFlag};
    MillisecondsToFirstPicture(game);  // the data folder is made, the page cache warm
    MillisecondsToFirstPicture(minimal);
    std::vector<double> ours, theirs, ratios;
    bool ok = true;
    for (auto _ : state) {
        for (int round = 0; round < 7; ++round) {
            const bool minimalFirst = round % 2 != 0;
            const double m0 = minimalFirst ? MillisecondsToFirstPicture(minimal) : 0;
            const double g = MillisecondsToFirstPicture(game);
            const double m = minimalFirst ? m0 : MillisecondsToFirstPicture(minimal);
            ok = ok && g > 0 && m > 0;
            ours.push_back(g);
            theirs.push_back(m);
            ratios.push_back(g / m);
        }
    }
    std::filesystem::remove_all(dir);
    if (!ok) {
        state.SkipWithError("a program ended without showing its first picture");
        return;
    }
    state.counters["game_ms"] = Median(ours);
    state.counters["minimal_sdl_ms"] = Median(theirs);
    state.counters["ratio"] = Median(ratios);
}
BENCHMARK(BM_WindowStartRatioToMinimalSdl)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kMinimalFlag) == 0)
        return MinimalSdlWindow();
    self = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
