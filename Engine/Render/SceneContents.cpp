/*
 * Walks the scene afresh on every Gather and sorts what it finds into flat lists for the draw
 * step. Visit descends the object tree carrying the nearest enclosing canvas, Note files each live
 * component under the kind KindOf reports, and Gather then orders the canvases and picks the
 * camera. The lists hold raw pointers into the scene, so they are good only while those objects
 * live.
 */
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

// An explicit target wins; without one the Graphic on the button's own object is used, and the
// result may be null.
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
    // kinds_ is not cleared with the rest: a class never changes its kind, so that cache carries
    // over between frames.
    cameras_.clear();
    for (const GameObject* root : engine.Roots())
        if (!root->IsTemplate())
            Visit(*root, nullptr);
    // Stable, so equal orders keep the order of the walk: 1, 0, 1 becomes 0, the first 1, the
    // second 1.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    // The engine's main camera draws while it is active; otherwise the first active one does.
    const Camera* main = Camera::MainOf(engine);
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
        // Added before the children are visited, so a nested canvas with the same sortingOrder
        // comes after its parent. It also replaces the parent as owner of whatever lies below it.
        canvases.push_back(own);
        canvas = own;
    }
    for (const auto& component : object.components())
        if (Live(*component))
            Note(*component, canvas);
    for (const Transform* child : object.transform().children())
        Visit(*child->gameObject(), canvas);
}

SceneContents::Kind SceneContents::KindOf(const Component& component) {
    // Most components are none of these; asking the type once per class instead of five casts
    // per component and frame keeps a scene walk cheap.
    const std::type_index type(typeid(component));
    if (const auto it = kinds_.find(type); it != kinds_.end())
        return it->second;
    Kind kind = Kind::Other;
    // Note casts statically on the strength of this answer. A subclass gets its own cache entry
    // with the kind of its base.
    if (dynamic_cast<const MeshRenderer*>(&component))
        kind = Kind::Mesh;
    else if (dynamic_cast<const Text*>(&component))
        kind = Kind::Label;
    else if (dynamic_cast<const Button*>(&component))
        kind = Kind::Button;
    else if (dynamic_cast<const ParticleEffect*>(&component))
        kind = Kind::Burst;
    else if (dynamic_cast<const Camera*>(&component))
        kind = Kind::Camera;
    kinds_.emplace(type, kind);
    return kind;
}

void SceneContents::Note(const Component& component, const Canvas* canvas) {
    switch (KindOf(component)) {
        case Kind::Mesh:
            meshes.push_back(static_cast<const MeshRenderer*>(&component));
            break;
        case Kind::Label:
            if (!canvas)
                labels.push_back(static_cast<const Text*>(&component));
            break;
        case Kind::Button: {
            const auto& button = static_cast<const Button&>(component);
            if (!button.interactable)
                if (const Graphic* target = TargetOf(button))
                    tints[target] = button.disabledTint;
            break;
        }
        case Kind::Burst:
            bursts.push_back({static_cast<const ParticleEffect*>(&component), canvas});
            break;
        case Kind::Camera:
            cameras_.push_back(static_cast<const Camera*>(&component));
            break;
        case Kind::Other:
            break;
    }
}

}  // namespace engine
