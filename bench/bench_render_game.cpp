// Drawing one frame of the real game at 540 x 960 with the software renderer, offscreen: every
// stack open and filled, 30 coins in flight, all the play screen's UI.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "App/GameHost.h"
#include "Engine/Core/Log.h"
#include "Engine/Render/OffscreenRenderer.h"
#include "Game/Board/GameManager.h"
#include "Game/Stacks/StackMain.h"

namespace {

void FillBoardAndLaunchFlights(GameManager& gm) {
    int coin = 0;
    for (auto& stack : gm.allStack) {
        stack->RemoveAllCoins();
        stack->SetUnlocked();
        for (int i = 0; i < 6; ++i)
            stack->AddStartCoin("Coin" + std::to_string(1 + coin++ % 9), false);
    }
    for (int launched = 0; launched < 30;)
        for (auto& stack : gm.allStack)
            if (launched < 30 && stack->FindNoOfEmptyCoin() > 0) {
                stack->AddCoin(CoinNo::Coin2, false, 0.01f * launched, gm.spawnPosRot);
                ++launched;
            }
}

void BM_DrawBusyGameFrame(benchmark::State& state) {
    engine::Log::SetEcho(false);
    char pattern[] = "/tmp/coinstack-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    {
        GameOptions options;
        options.dataDir = dir;
        options.seed = 1;
        GameHost host(std::move(options));
        host.Seconds(3);
        auto* gm = host.engine().Find("GameManager")->GetComponent<GameManager>();
        FillBoardAndLaunchFlights(*gm);
        host.Frames(10);  // the flights are under way for the next second
        engine::OffscreenRenderer renderer;
        renderer.Draw(host.engine());  // text textures are made once
        for (auto _ : state)
            benchmark::DoNotOptimize(renderer.Draw(host.engine()));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DrawBusyGameFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
