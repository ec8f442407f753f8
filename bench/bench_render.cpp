// One frame of a busy board drawn at 540x960: twelve stacks of ten coins, thirty coins in flight
// at random tilts, forty UI images and thirty texts. The software renderer is what headless runs
// and screenshots use; the window uses an accelerated renderer where the machine has one.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <random>
#include <string>

#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/OffscreenRenderer.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/Window/Window.h"

namespace {

using namespace engine;

MeshRenderer* Body(Engine& engine, MeshShape shape, Vector3 position, Vector3 euler, Vector3 scale,
                   Color color) {
    auto* object = engine.CreateObject("Body");
    object->transform().SetPosition(position);
    object->transform().SetEulerAngles(euler);
    object->transform().SetLocalScale(scale);
    auto* mesh = object->AddComponent<MeshRenderer>();
    mesh->shape = shape;
    mesh->material.color = color;
    return mesh;
}

// The label is a child of the coin, but its 0.05 offset is added straight along y whatever the
// coin's tilt. That is half the 0.1 y scale the coins are built with.
void AddLabel(Engine& engine, MeshRenderer& coin, int value) {
    auto* object = engine.CreateObject("Label", coin.transform());
    object->transform().SetPosition(coin.transform()->position() + Vector3{0, 0.05f, 0});
    auto* text = object->AddComponent<Text>();
    text->text = std::to_string(value);
    text->fontSize = 35;
    text->color = {0.2f, 0.1f, 0, 1};
    text->bold = true;
}

void BuildBoard(Engine& engine, bool coinLabels) {
    auto* eye = engine.CreateObject("Camera");
    eye->transform().SetPosition({0, 9, -9});
    eye->transform().SetEulerAngles({45, 0, 0});
    eye->AddComponent<Camera>();
    // A fixed seed gives the same flying coins on each run. Labels draw no random numbers, so the
    // runs with and without them show the same coins.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int stack = 0; stack < 12; ++stack) {
        // Four columns by three rows centred on the origin; the integer division picks the row.
        // Stack 5 is column 1, row 1, so x = (1 - 1.5) * 1.3 = -0.65 and z = 0.
        const float x = (stack % 4 - 1.5f) * 1.3f, z = (stack / 4 - 1) * 1.6f;
        Body(engine, MeshShape::Box, {x, 0.4f, z}, {}, {1.1f, 0.8f, 1.1f}, {0.35f, 0.3f, 0.5f, 1});
        for (int slot = 0; slot < 10; ++slot) {
            // Coins rise by 0.12 from y 0.85 to 1.93, and their green falls from 0.75 to 0.39, so
            // neighbours differ in colour.
            auto* coin = Body(engine, MeshShape::Disc, {x, 0.85f + slot * 0.12f, z}, {},
                              {0.9f, 0.1f, 0.9f}, {0.95f, 0.75f - 0.04f * slot, 0.2f, 1});
            // The shift doubles the value at each slot, from 2 at slot 0 to 1024 at slot 9, so the
            // labels of a stack are ten different texts of one to four digits.
            if (coinLabels)
                AddLabel(engine, *coin, 2 << slot);
        }
    }
    for (int flying = 0; flying < 30; ++flying) {
        // Places fall within x -3 to 3, y 1.5 to 3.5 and z -2 to 2. Braced lists evaluate left to
        // right, so the order of the random draws is fixed; adding a draw shifts all the later
        // coins.
        const Vector3 where{unit(random) * 6 - 3, 1.5f + unit(random) * 2, unit(random) * 4 - 2};
        const Vector3 tilt{unit(random) * 360, unit(random) * 360, unit(random) * 360};
        auto* coin =
            Body(engine, MeshShape::Disc, where, tilt, {0.9f, 0.1f, 0.9f}, {0.3f, 0.8f, 0.4f, 1});
        if (coinLabels)
            AddLabel(engine, *coin, 64);
    }
    auto* root = engine.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    for (int i = 0; i < 40; ++i) {
        auto* object = engine.CreateObject("Image", &root->transform());
        // Five columns and eight rows: image 7 is column 2, row 1, so x = 0 and y = (1 - 4) * 220
        // = -660.
        object->transform().SetLocalPosition({(i % 5 - 2) * 200.0f, (i / 5 - 4) * 220.0f, 0});
        object->transform().SetSize({180, 90});
        auto* image = object->AddComponent<Image>();
        // The images of the first column, eight in all, are translucent, so the frame includes
        // blending as well as opaque fills.
        image->color = {0.2f, 0.4f + 0.01f * i, 0.9f, i % 5 == 0 ? 0.7f : 1.0f};
        image->rounded = i % 2 == 0;
        // Images 0, 7, 14, 21, 28 and 35 also carry a disabled button.
        if (i % 7 == 0)
            object->AddComponent<Button>()->interactable = false;
        if (i < 30) {
            auto* label = engine.CreateObject("Text", &object->transform());
            label->transform().SetSize({180, 90});
            auto* text = label->AddComponent<Text>();
            text->text = "Button " + std::to_string(i);
            text->fontSize = 36;
        }
    }
}

// No engine frame runs here: the scene stays still and the timing covers drawing alone.
void BM_FrameSoftware(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    BuildBoard(engine, state.range(0) != 0);
    OffscreenRenderer renderer;
    renderer.Draw(engine);  // the first frame renders every text once
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.Draw(engine));
}
BENCHMARK(BM_FrameSoftware)->ArgName("coinLabels")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Through the window (an engine frame: drawn in its draw step, then presented) with whatever
// renderer the machine gives it; the label names it.
void BM_FrameWindow(benchmark::State& state) {
    Log::SetEcho(false);
    // Both checks return before the timing loop is entered, so a machine without a display reports
    // a skipped benchmark and not a time.
    if (!DisplayAvailable()) {
        state.SkipWithError("no display, so no window renderer to measure");
        return;
    }
    Engine engine;
    BuildBoard(engine, state.range(0) != 0);
    // Declared after the engine it refers to, so it is destroyed first.
    Window window(engine);
    if (!window.IsOpen()) {
        state.SkipWithError("the window did not open");
        return;
    }
    state.SetLabel(window.RendererName());
    engine.time().targetFrameRate = 0;
    // One frame runs before the loop to keep first-frame work out of the timing.
    engine.Frame();
    for (auto _ : state) {
        window.PumpEvents();
        engine.Frame();
    }
}
BENCHMARK(BM_FrameWindow)->ArgName("coinLabels")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
