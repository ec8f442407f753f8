// The web view in the real headless browser against a page served on loopback: from asking for
// a page to its first picture drawn in the game's frame (with and without starting the browser),
// the game's frame time with a page shown, and the browser's memory.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "App/GameHost.h"
#include "Engine/Core/Log.h"
#include "Engine/Render/OffscreenRenderer.h"
#include "Engine/WebView/ChromiumBrowser.h"
#include "Engine/WebView/ChromiumProcess.h"
#include "Engine/WebView/WebViewService.h"

namespace {

// A checkout-sized page: a form, some text, a few styled boxes; its background is pure blue so
// the first picture of it is easy to tell from the game.
constexpr const char* kPage =
    "<html><head><meta name='viewport' content='width=device-width'><title>Pay</title></head>"
    "<body style='margin:0;background:#0000ff;font-family:sans-serif;color:white'>"
    "<h1 style='padding:20px'>Checkout</h1><form style='padding:20px'>"
    "<p>Card number <input name='n' style='width:100%'></p><p>Expiry <input name='e'></p>"
    "<p>CVC <input name='c'></p><button style='width:100%;height:48px'>Pay $4.99</button>"
    "</form><p style='padding:20px'>Lorem ipsum dolor sit amet, consectetur adipiscing elit, "
    "sed do eiusmod tempor incididunt ut labore et dolore magna aliqua.</p></body></html>";

class Server {
  public:
    Server() {
        server_.Get("/pay", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kPage, "text/html");
        });
        // The same page with a box that never stops moving: the screencast sends pictures all
        // the time, and each is decoded in the game's frame.
        server_.Get("/moving", [](const httplib::Request&, httplib::Response& res) {
            std::string page = kPage;
            page.insert(page.rfind("</body>"),
                        "<style>@keyframes m{from{left:0}to{left:400px}}</style><div style='"
                        "position:absolute;top:300px;width:100px;height:100px;background:red;"
                        "animation:m 1s linear infinite alternate'></div>");
            res.set_content(page, "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        engine::ChromiumBrowser::Shared()->Shutdown();
        server_.stop();
        thread_.join();
    }
    std::string Url(const char* path = "/pay") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

Server& PageServer() {
    static Server server;
    return server;
}

std::filesystem::path DataDir() {
    static const std::filesystem::path dir = [] {
        char pattern[] = "/tmp/coinstack-bench-XXXXXX";
        return std::filesystem::path(mkdtemp(pattern));
    }();
    return dir;
}

bool Blue(const engine::Picture& picture, int x, int y) {
    const auto p = picture.At(x, y);
    return p.b > 200 && p.r < 60 && p.g < 60;
}

// Runs the game's frames, each drawn offscreen, until the page's picture is in the drawing.
bool FramesUntilThePageIsDrawn(GameHost& host, engine::OffscreenRenderer& renderer) {
    auto& service = host.engine().GetService<engine::WebViewService>();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        host.Frames(1);
        renderer.Draw(host.engine());
        if (Blue(*renderer.Read(), 270, 600))
            return true;
        service.WaitForBrowser(2);
    }
    return false;
}

double PssKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Pss:", 0) == 0)
            return std::stod(line.substr(4));
    return 0;
}

// Every process of the browser's process group: the browser and its helpers.
double BrowserPssMiB(pid_t browser) {
    double total = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = std::stoi(name);
        if (getpgid(pid) == browser)
            total += PssKiB(pid);
    }
    return total / 1024;
}

void PageToFirstPicture(benchmark::State& state, bool startBrowser) {
    if (engine::ChromiumProcess::FindExecutable("").empty()) {
        state.SkipWithError("no Chromium installed");
        return;
    }
    engine::Log::SetEcho(false);
    GameOptions options;
    options.dataDir = DataDir();
    options.seed = 1;
    GameHost host(std::move(options));
    host.Seconds(1);
    engine::OffscreenRenderer renderer;
    auto& service = host.engine().GetService<engine::WebViewService>();
    const std::string url = PageServer().Url();
    for (auto _ : state) {
        state.PauseTiming();
        if (startBrowser)
            engine::ChromiumBrowser::Shared()->Shutdown();
        else
            service.BrowserAvailable();  // started beforehand, as when the shop opens
        host.Frames(1);
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        auto view = service.Open();
        view->Load(url);
        const bool drawn = FramesUntilThePageIsDrawn(host, renderer);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        if (!drawn)
            state.SkipWithError("the page was never drawn");
        state.PauseTiming();
        view->Close();
        host.Frames(1);
        state.ResumeTiming();
    }
}

void BM_PageToFirstPictureStartingTheBrowser(benchmark::State& state) {
    PageToFirstPicture(state, true);
}
BENCHMARK(BM_PageToFirstPictureStartingTheBrowser)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

void BM_PageToFirstPictureBrowserRunning(benchmark::State& state) {
    PageToFirstPicture(state, false);
}
BENCHMARK(BM_PageToFirstPictureBrowserRunning)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// One game frame drawn by the software renderer: without a page (0), with a still page (1), and
// with a page whose pictures keep coming (2).
void BM_GameFrameDrawn(benchmark::State& state) {
    engine::Log::SetEcho(false);
    GameOptions options;
    options.dataDir = DataDir();
    options.seed = 1;
    GameHost host(std::move(options));
    host.Seconds(1);
    engine::OffscreenRenderer renderer;
    auto& service = host.engine().GetService<engine::WebViewService>();
    std::shared_ptr<engine::WebView> view;
    if (state.range(0)) {
        if (engine::ChromiumProcess::FindExecutable("").empty()) {
            state.SkipWithError("no Chromium installed");
            return;
        }
        view = service.Open();
        view->SetRect({0, 80, 540, 800});
        view->Load(PageServer().Url(state.range(0) == 2 ? "/moving" : "/pay"));
        if (!FramesUntilThePageIsDrawn(host, renderer)) {
            state.SkipWithError("the page was never drawn");
            return;
        }
    }
    const uint64_t firstPicture = view ? view->FrameVersion() : 0;
    for (auto _ : state) {
        host.Frames(1);
        benchmark::DoNotOptimize(renderer.Draw(host.engine()));
    }
    if (view)
        state.counters["pictures"] = static_cast<double>(view->FrameVersion() - firstPicture);
    if (view)
        state.counters["browser_pss_MiB"] = BrowserPssMiB(engine::ChromiumBrowser::Shared()->pid());
}
BENCHMARK(BM_GameFrameDrawn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(DataDir(), ignored);
    return 0;
}
