#include "Engine/Render/SceneContents.h"
#include "Engine/UI/ParticleEffect.h"

#include <algorithm>

#include "Engine/Core/Engine.h"
#include "Engine/UI/Button.h"

namespace engine {
namespace {

bool Live(const Component& component) {
    return component.enabled() && !component.IsDestroyRequested();
}

const Graphic* TargetOf(const Button& button) {
    if (const Graphic* target = button.targetGraphic.get())
        return target;
    return button.GetComponent<Graphic>();
}

}  // namespace

void SceneContents::Gather(Engine& engine) {
    camera = nullptr;
    meshes.clear();
    labels.clear();
    canvases.clear();
    bursts.clear();
    tints.clear();
    cameras_.clear();
    for (const GameObject* root : engine.Roots())
        if (!root->IsTemplate())
            Visit(*root, nullptr);
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    // The main camera is global to the process; it only counts when it is in this scene.
    const Camera* main = Camera::main();
    if (std::find(cameras_.begin(), cameras_.end(), main) != cameras_.end())
        camera = main;
    else if (!cameras_.empty())
        camera = cameras_.front();
}

void SceneContents::Visit(const GameObject& object, const Canvas* canvas) {
    if (!object.activeSelf() || object.IsDestroyed())
        return;
    if (const auto* own = object.GetComponent<Canvas>()) {
        // A disabled canvas hides what it holds.
        if (!Live(*own))
            return;
        canvases.push_back(own);
        canvas = own;
    }
    for (const auto& component : object.components())
        if (Live(*component))
            Note(*component, canvas);
    for (const Transform* child : object.transform().children())
        Visit(*child->gameObject(), canvas);
}

void SceneContents::Note(const Component& component, const Canvas* canvas) {
    if (const auto* mesh = dynamic_cast<const MeshRenderer*>(&component)) {
        meshes.push_back(mesh);
    } else if (const auto* text = dynamic_cast<const Text*>(&component)) {
        if (!canvas)
            labels.push_back(text);
    } else if (const auto* button = dynamic_cast<const Button*>(&component)) {
        if (!button->interactable)
            if (const Graphic* target = TargetOf(*button))
                tints[target] = button->disabledTint;
    } else if (const auto* effect = dynamic_cast<const ParticleEffect*>(&component)) {
        bursts.push_back({effect, canvas});
    } else if (const auto* cam = dynamic_cast<const Camera*>(&component)) {
        cameras_.push_back(cam);
    }
}

}  // namespace engine
