#include "App/Scene/SceneParts.h"

#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"

namespace scene {

void BuildStage(engine::Engine& engine) {
    auto* camera = engine.CreateObject("Main Camera");
    camera->tag = "MainCamera";
    // Looks down at the row of stacks from the front and above, so the board reads as 2.5D.
    camera->transform().SetPosition({0, 9, -9});
    camera->transform().SetEulerAngles({45, 0, 0});
    camera->AddComponent<engine::Camera>()->fieldOfView = 60;
}

void BuildGameScene(engine::Engine& engine) {
    BuildStage(engine);
    BuildBoard(engine);
    BuildScreens(engine);
    BuildShell(engine);
}

}  // namespace scene
