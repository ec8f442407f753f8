// The checkout against the embedded sandbox in the real headless browser, on the real clock:
// from pressing PayPal to the checkout page drawn in the game (with the browser's start, and
// with the browser started as the deposit panel opened), and from the end marker in the page's
// address to the coins credited.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "App/GameHost.h"
#include "Deposit/Panels/DepositInfoUI.h"
#include "Deposit/WebCheckout/WebCheckoutCanvas.h"
#include "Engine/Core/Log.h"
#include "Engine/Render/OffscreenRenderer.h"
#include "Engine/WebView/ChromiumBrowser.h"
#include "Engine/WebView/ChromiumProcess.h"
#include "Engine/WebView/WebViewService.h"
#include "Net/Config/FunctionDefine.h"
#include "Shell/Screens/UiManager.h"

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path DataDir() {
    // Made on the first call and shared by every host in this process, until main removes it.
    // mkdtemp writes the final name into its argument, so the pattern has to be a writable array.
    static const std::filesystem::path dir = [] {
        char pattern[] = "/tmp/coinstack-bench-checkout-XXXXXX";
        return std::filesystem::path(mkdtemp(pattern));
    }();
    return dir;
}

GameOptions RealClock() {
    GameOptions options;
    options.dataDir = DataDir();
    options.frameSeconds = 0;
    return options;
}

// Frames (each drawn offscreen) until done() or 20 s; false when it never came.
bool FramesUntil(GameHost& host, engine::OffscreenRenderer& renderer,
                 const std::function<bool()>& done) {
    auto& service = host.engine().GetService<engine::WebViewService>();
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    // done() is asked after the frame is run and drawn, so a measured time includes the drawing of
    // the frame that met the condition. The time limit is looked at only between frames.
    while (Clock::now() < deadline) {
        host.Frames(1);
        renderer.Draw(host.engine());
        if (done())
            return true;
        service.WaitForBrowser(2);
    }
    return false;
}

// This is polled from the button press on, when there may be no view or frame yet, so each pointer
// is tested before it is used. The address test keeps a frame of another page from counting.
bool PageDrawn() {
    const WebCheckoutCanvas* canvas = WebCheckoutCanvas::Instance;
    return canvas && canvas->webView && canvas->webView->Frame() &&
           canvas->webView->Url().find("/checkout/") != std::string::npos;
}

Commodity Pack() {
    Commodity pack;
    pack.id = 1;
    pack.amount = 5.0;
    pack.posision = 500;
    return pack;
}

void CloseCheckout(GameHost& host, engine::OffscreenRenderer& renderer) {
    if (WebCheckoutCanvas::Instance->Shown())
        WebCheckoutCanvas::Instance->OnClose(true);
    // Runs frames until the canvas reports its end state, so the next iteration does not begin in
    // the middle of a close. The result is not used: after 20 s the caller simply goes on.
    FramesUntil(host, renderer, [] { return WebCheckoutCanvas::Instance->buyStatus == 3; });
}

void PaypalToPage(benchmark::State& state, bool warm) {
    if (engine::ChromiumProcess::FindExecutable("").empty()) {
        state.SkipWithError("no Chromium installed");
        return;
    }
    engine::Log::SetEcho(false);
    GameHost host(RealClock());
    host.Seconds(1);
    engine::OffscreenRenderer renderer;
    FunctionDefine::Instance->isPayCenter = true;
    for (auto _ : state) {
        state.PauseTiming();
        // Both variants begin with no browser running. Opening the panel starts one: the warm
        // variant waits until the service is no longer busy, while the other shuts it down again,
        // so that OnCharge has to pay for the start.
        engine::ChromiumBrowser::Shared()->Shutdown();
        host.Frames(1);
        DepositInfoUI::Instance->Show(Pack());
        // The player takes a moment to pick a channel; the warm-up runs in it.
        if (warm)
            FramesUntil(host, renderer, [] { return !engine::WebViewService::Current().Busy(); });
        else
            engine::ChromiumBrowser::Shared()->Shutdown();
        state.ResumeTiming();
        const auto begin = Clock::now();
        DepositInfoUI::Instance->OnCharge("paypal");
        const bool drawn = FramesUntil(host, renderer, PageDrawn);
        // With UseManualTime this value is what gets reported, so the set-up and the closing
        // around it do not count.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        if (!drawn)
            state.SkipWithError("the checkout page was never drawn");
        state.PauseTiming();
        CloseCheckout(host, renderer);
        state.ResumeTiming();
    }
}

void BM_PaypalToPageStartingTheBrowser(benchmark::State& state) {
    PaypalToPage(state, false);
}
// The fixed iteration count keeps the library from repeating this slow round trip until its
// minimum time is filled.
BENCHMARK(BM_PaypalToPageStartingTheBrowser)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_PaypalToPageBrowserWarm(benchmark::State& state) {
    PaypalToPage(state, true);
}
BENCHMARK(BM_PaypalToPageBrowserWarm)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// From the frame in which the page reached its end marker (the checkout sends its confirmation
// in that frame, so a sent confirmation marks it too) to the frame in which the coins arrived.
void BM_EndMarkerToCoins(benchmark::State& state) {
    if (engine::ChromiumProcess::FindExecutable("").empty()) {
        state.SkipWithError("no Chromium installed");
        return;
    }
    engine::Log::SetEcho(false);
    GameHost host(RealClock());
    host.Seconds(1);
    engine::OffscreenRenderer renderer;
    FunctionDefine::Instance->isPayCenter = true;
    WebCheckoutCanvas& canvas = *WebCheckoutCanvas::Instance;
    for (auto _ : state) {
        state.PauseTiming();
        DepositInfoUI::Instance->Show(Pack());
        DepositInfoUI::Instance->OnCharge("paypal");
        FramesUntil(host, renderer,
                    [] { return PageDrawn() && !WebCheckoutCanvas::Instance->webView->loading(); });
        const int before = UiManager::TotalCoins();
        canvas.webView->EvaluateJavaScript("document.getElementById('pay').click()");
        std::optional<Clock::time_point> marker;
        const bool credited = FramesUntil(host, renderer, [&] {
            const bool atEnd = canvas.buyStatus > 0 ||
                               (canvas.webView &&
                                canvas.webView->Url().find("/checkout/done") != std::string::npos);
            if (atEnd && !marker)
                marker = Clock::now();
            return marker && UiManager::TotalCoins() > before;
        });
        state.ResumeTiming();
        state.SetIterationTime(
            marker ? std::chrono::duration<double>(Clock::now() - *marker).count() : 0);
        if (!credited)
            state.SkipWithError("the coins never came");
        state.PauseTiming();
        CloseCheckout(host, renderer);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EndMarkerToCoins)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of BENCHMARK_MAIN so that the data directory can be removed after the last
// host is gone. The error code overload keeps a failed removal from throwing.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(DataDir(), ignored);
    return 0;
}
