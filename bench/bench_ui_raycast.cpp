// What a press costs the UI on the game's own scene: the raycast at the deal button beside one
// walk of the whole scene that only asks each component whether it is a graphic, the least a
// raycast that walks the tree pays (and what it paid before the targets were listed).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "App/CommandLine.h"
#include "App/GameHost.h"
#include "Engine/Core/Log.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"
#include "Game/Board/GameManager.h"

namespace {

// Counts the graphics on this object and, by recursion, on its whole subtree. The tally is per
// component, so an object carrying two graphics adds two. Nothing here checks whether an object is
// active or visible.
size_t CountGraphics(const engine::GameObject& object) {
    size_t found = 0;
    for (const auto& component : object.components())
        if (dynamic_cast<const engine::Graphic*>(component.get()))
            ++found;
    for (const engine::Transform* child : object.transform().children())
        found += CountGraphics(*child->gameObject());
    return found;
}

void BM_RaycastAtTheDealButton(benchmark::State& state) {
    engine::Log::SetEcho(false);
    char pattern[] = "/tmp/coinstack-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    {
        // The host lives in this inner block so that it is destroyed before remove_all deletes the
        // data folder it was given.
        GameOptions options;
        options.dataDir = dir;
        options.seed = 1;
        GameHost host(options);
        host.Seconds(3);
        auto* board = host.engine().Find("GameManager");
        GameManager* gm = board ? board->GetComponent<GameManager>() : nullptr;
        if (!gm || !gm->dealBtn) {
            state.SkipWithError("no deal button");
            return;
        }
        const engine::Transform& button = *gm->dealBtn->transform();
        // The point is worked out once, outside the timed loops, so the presses pay for the
        // raycast alone.
        const engine::Vector2 point = engine::Canvas::Of(button)->ScreenRect(button).Center();
        auto& events = host.engine().GetService<engine::EventSystem>();
        constexpr int kPresses = 2000;
        double raycast = 0, walk = 0;
        size_t hits = 0, graphics = 0;
        for (auto _ : state) {
            // Three clock readings bound two spans: a to b holds the raycasts, b to c the scene
            // walks. Alternating them in each iteration exposes both to similar machine
            // conditions.
            const auto a = std::chrono::steady_clock::now();
            for (int i = 0; i < kPresses; ++i)
                hits += events.RaycastAll(point).size();
            const auto b = std::chrono::steady_clock::now();
            for (int i = 0; i < kPresses; ++i)
                for (engine::GameObject* root : host.engine().Roots())
                    graphics += CountGraphics(*root);
            const auto c = std::chrono::steady_clock::now();
            // Each iteration adds its mean per press: 10000 us over 2000 presses adds 5. Dividing
            // by n below then averages over the iterations.
            raycast += std::chrono::duration<double, std::micro>(b - a).count() / kPresses;
            walk += std::chrono::duration<double, std::micro>(c - b).count() / kPresses;
        }
        // Using both totals keeps the compiler from dropping the measured work.
        benchmark::DoNotOptimize(hits + graphics);
        const double n = static_cast<double>(state.iterations());
        state.counters["raycast_us"] = raycast / n;
        state.counters["scene_walk_us"] = walk / n;
        // Both sums cover the same iterations, so n cancels out; below 1 the raycast is cheaper
        // than the walk.
        state.counters["ratio"] = raycast / walk;
        state.counters["objects"] = static_cast<double>(host.engine().ObjectCount());
    }
    std::filesystem::remove_all(dir);
}
// The benchmark's own time column spans both loops of an iteration, so read the per-press costs
// from the counters.
BENCHMARK(BM_RaycastAtTheDealButton)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
