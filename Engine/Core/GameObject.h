/*
 * Holds the state of one scene object and implements the typed adding and searching of components
 * as templates. Adding goes through Attach, which also registers the component with the engine
 * unless the object is a template. The searches use dynamic_cast, so asking for a base class finds
 * derived components, and they pass over components whose destruction was requested.
 * Component::GetComponent is defined at the end because its body needs the complete GameObject.
 */
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Transform.h"

namespace engine {

class Engine;

// A named object of the scene with its transform, its components and its children.
class GameObject : public Object {
  public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;

    std::string name;
    std::string tag;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Engine& engine() const { return engine_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    // A template lives outside the scene: no callbacks, no frames; copies of it do.
    bool IsTemplate() const { return isTemplate_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        // Taken first because the shared pointer is moved away. On an active object Attach
        // activates the component before returning, so whatever the caller sets on the result
        // comes after that.
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested())
                return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // Depth first, with this object's own match ahead of any in a child. Without
        // includeInactive a match counts only if its object is active up to the root; the
        // activeSelf test below just skips inactive subtrees early.
        if (auto* own = GetComponent<T>(); own && (includeInactive || activeInHierarchy()))
            return own;
        for (auto* child : transform_.children()) {
            auto* go = child->gameObject();
            if (!includeInactive && !go->activeSelf())
                continue;
            if (auto* found = go->GetComponentInChildren<T>(includeInactive))
                return found;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // A descendant by slash path ("Panel/Title"); nullptr when absent.
    GameObject* Find(std::string_view path) const;

  private:
    friend class Engine;
    friend class Transform;
    void Attach(std::shared_ptr<Component> component);
    void OnParentChanged();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        // An inactive object ends the walk for its whole subtree: with A active, B inactive under
        // it and C active under B, only A's components are collected.
        if (!includeInactive && !activeSelf_)
            return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested())
                out.push_back(t);
        for (auto* child : transform_.children())
            child->gameObject()->CollectInChildren<T>(out, includeInactive);
    }

    Engine& engine_;
    Transform transform_;
    // Shared rather than unique, so that OnParentChanged can keep a component alive while its
    // callbacks run.
    std::vector<std::shared_ptr<Component>> components_;
    // This object's own switch only; whether it counts as active also depends on its parents.
    bool activeSelf_ = true;
    bool isTemplate_ = false;
    bool persistent_ = false;
};

template <class T>
T* Component::GetComponent() const {
    // gameObject_ is set by Attach; while it is null the lookup finds nothing instead of failing.
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace engine
