// Engine overhead of one frame: a scene of 200 objects (half with a per-frame call), 50 running
// tweens and 50 routines waiting for seconds, on the manual clock.
#include <benchmark/benchmark.h>

#include "Engine/Core/Engine.h"
#include "Engine/Tween/Tween.h"

namespace {

class Spinner : public engine::Component {
    ENGINE_COMPONENT(Spinner)
  public:
    int frames = 0;
    void Update() override { ++frames; }
};

class Waiter : public engine::Component {
    ENGINE_COMPONENT(Waiter)
  public:
    void Start() override { StartRoutine(Wait()); }

  private:
    engine::Routine Wait() {
        // The long wait keeps the routine suspended, so a frame pays for the waiting and not for
        // resuming. If the hour does pass, the loop waits again and the number of live routines
        // holds.
        for (;;)
            co_await engine::WaitForSeconds{3600};
    }
};

void BM_EngineFrame(benchmark::State& state) {
    engine::Engine engine;
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < 200; ++i) {
        // Every fourth object is a root and the next three are its children: object 6 hangs under
        // object 4. That makes 50 roots with 3 children each.
        auto* object = engine.CreateObject("Object" + std::to_string(i),
                                           i % 4 ? &objects[i - i % 4]->transform() : nullptr);
        if (i % 2 == 0)
            object->AddComponent<Spinner>();
        if (i < 50)
            object->AddComponent<Waiter>();
        objects.push_back(object);
    }
    // Objects 50 to 99 move, apart from the 50 that wait. Endless loops keep the tweens from
    // finishing during the run.
    for (int i = 0; i < 50; ++i)
        engine::Tweens::Move(objects[i + 50]->transform(), {1, 2, 3}, 1e6f)
            .SetLoops(-1, engine::LoopType::Yoyo);
    // One untimed frame takes the first-frame work, such as Start, out of the measurement.
    engine.Frame();
    for (auto _ : state)
        engine.Frame();
    state.counters["objects"] = static_cast<double>(engine.ObjectCount());
    state.counters["routines"] = static_cast<double>(engine.routines().LiveCount());
    state.counters["tweens"] = engine::Tweens::ActiveCount();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
