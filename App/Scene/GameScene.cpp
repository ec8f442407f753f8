#include "App/Scene/SceneParts.h"

#include <algorithm>

#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"
#include "Game/Board/GameManager.h"
#include "Game/Stacks/StackMain.h"

namespace scene {

void BuildStage(engine::Engine& engine) {
    auto* camera = engine.CreateObject("Main Camera");
    camera->tag = "MainCamera";
    // Steep enough that a full stack in a front row never reaches the trays behind it, yet still
    // tilted so the coins read as piles rather than flat discs.
    camera->transform().SetPosition({0, 9.5f, -5.4f});
    camera->transform().SetEulerAngles({60, 0, 0});
    auto* view = camera->AddComponent<engine::Camera>();
    view->fieldOfView = 60;
    view->background = {0.16f, 0.20f, 0.33f, 1};
}

bool BoardLaid(engine::Engine& engine) {
    engine::GameObject* object = engine.Find("GameManager");
    auto* board = object ? object->GetComponent<GameManager>() : nullptr;
    if (!board)
        return true;
    return std::all_of(board->allStack.begin(), board->allStack.end(),
                       [](const auto& stack) { return !stack || stack->IsSetUp(); });
}

void BuildGameScene(engine::Engine& engine) {
    BuildStage(engine);
    BuildBoard(engine);
    BuildScreens(engine);
    BuildShell(engine);
    BuildDeposit(engine);
    BuildWaitting(engine);
}

}  // namespace scene
