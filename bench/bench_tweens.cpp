#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Tween/Tween.h"

namespace {

using namespace engine;

std::vector<GameObject*> Coins(Engine& engine, int count) {
    std::vector<GameObject*> coins;
    for (int i = 0; i < count; ++i)
        coins.push_back(engine.CreateObject("Coin"));
    return coins;
}

// A board in motion: every coin bobbing on an endless yoyo.
void BM_FrameWithRunningTweens(benchmark::State& state) {
    Engine engine;
    for (auto* coin : Coins(engine, static_cast<int>(state.range(0))))
        Tweens::Move(coin->transform(), {0, 1, 0}, 0.5f).SetLoops(-1, LoopType::Yoyo);
    for (auto _ : state)
        engine.Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithRunningTweens)->Arg(10)->Arg(100)->Arg(1000);

// Coin flights: each frame starts short jumps that finish a few frames later.
void BM_FrameStartingAndFinishingTweens(benchmark::State& state) {
    Engine engine;
    auto coins = Coins(engine, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (auto* coin : coins)
            Tweens::Jump(coin->transform(), {1, 0, 0}, 0.5f, 1, 0.05f);
        engine.Frame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameStartingAndFinishingTweens)->Arg(10)->Arg(100);

// The merge effect: a sequence per coin with a move, a joined scale and a callback.
void BM_FrameWithSequences(benchmark::State& state) {
    Engine engine;
    int callbacks = 0;
    for (auto* coin : Coins(engine, static_cast<int>(state.range(0)))) {
        Sequence sequence;
        sequence.Append(Tweens::Move(coin->transform(), {0, 2, 0}, 0.3f))
            .Join(Tweens::Scale(coin->transform(), 1.2f, 0.3f))
            .AppendCallback([&callbacks] { ++callbacks; })
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state)
        engine.Frame();
    benchmark::DoNotOptimize(callbacks);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithSequences)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
