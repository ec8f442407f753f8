/*
 * Turns the active flag and newly attached components into activation calls on the engine.
 * SetActive flips the flag and lets OnParentChanged walk down through components and children,
 * while Attach handles a single new component. Both rest on activeInHierarchy, which walks the
 * other way, up to the root. A template still stores its flag and components but makes no engine
 * calls here.
 */
#include "Engine/Core/GameObject.h"

#include "Engine/Core/Engine.h"

namespace engine {

GameObject::GameObject(Engine& engine, std::string name_)
    : name(std::move(name_)), engine_(engine), transform_(this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    if (isTemplate_ || IsDestroyed())
        return false;
    // The walk starts at this object's own transform, so one cleared flag anywhere up to the root
    // is enough to make it inactive.
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_)
            return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    OnParentChanged();
}

// Brings every component below this object in line with whether it is now active: Awake on
// first activation, OnEnable or OnDisable on a change. Parents go before their children.
void GameObject::OnParentChanged() {
    if (isTemplate_)
        return;
    const bool active = activeInHierarchy();
    for (size_t i = 0; i < components_.size(); ++i) {
        // Holds its own shared pointer, and the loop goes by index, so a callback that adds a
        // component may reallocate the vector without breaking this pass.
        auto component = components_[i];
        if (component->IsDestroyRequested())
            continue;
        if (active)
            engine_.ActivateComponent(*component);
        else
            engine_.DeactivateComponent(*component);
    }
    const auto children = transform_.children();
    for (auto* child : children)
        child->gameObject()->OnParentChanged();
}

void GameObject::Attach(std::shared_ptr<Component> component) {
    // Owner and list entry are set before the engine sees the component, so a callback run by the
    // activation can already find its siblings through GetComponent.
    component->gameObject_ = this;
    components_.push_back(component);
    if (isTemplate_)
        return;
    engine_.RegisterComponent(component);
    if (activeInHierarchy())
        engine_.ActivateComponent(*component);
}

GameObject* GameObject::Find(std::string_view path) const {
    Transform* found = transform_.Find(path);
    return found ? found->gameObject() : nullptr;
}

}  // namespace engine
