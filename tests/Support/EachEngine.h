#pragma once

#include <functional>
#include <utility>

#include "App/GameHost.h"
#include "App/Scene/SceneParts.h"
#include "Engine/Core/Engine.h"

// Runs `setUp` on every engine the host makes (its first launch and each relaunch, the script's
// included) before the scene is built, so what a test sets on the engine, such as shorter
// time-outs or the journal's clock, holds from the first frame on. What is set on one engine
// does not outlive it.
inline void OnEachEngine(GameOptions& options, std::function<void(engine::Engine&)> setUp) {
    std::function<void(engine::Engine&)> build =
        options.buildScene ? std::move(options.buildScene) : scene::BuildGameScene;
    options.buildScene = [setUp = std::move(setUp), build = std::move(build)](engine::Engine& e) {
        setUp(e);
        build(e);
    };
}
