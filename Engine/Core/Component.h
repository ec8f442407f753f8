#pragma once

#include <memory>
#include <string_view>
#include <type_traits>

#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"

namespace engine {

class GameObject;
class Transform;

// Behaviour attached to a scene object. The engine calls, in this order over an object's life:
// Awake when it is created (or first activated), OnEnable whenever it becomes active and enabled,
// Start before its first frame, Update every frame, OnTap when its object's collider is pressed,
// OnDisable when it stops being active and enabled, OnDestroy when it is destroyed. An exception
// from any of them is logged as an error and the frame goes on.
//
// Every concrete component puts ENGINE_COMPONENT(ClassName) in its body so templates can be
// copied with their components.
class Component : public Object {
  public:
    Component() = default;
    // A copy starts a life of its own: only the enabled flag and the fields of the derived class
    // carry over.
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    ~Component() override = default;

    virtual std::shared_ptr<Component> Clone() const = 0;
    virtual std::string_view TypeName() const = 0;
    // Whether the concrete class (or a class between it and Component) overrides Update; the
    // engine calls Update only for those, so an override may call Component::Update freely.
    virtual bool OverridesUpdate() const = 0;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnTap() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The application left (false) or regained (true) the foreground.
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;
};

#define ENGINE_COMPONENT(Type)                                                            \
  public:                                                                                 \
    std::shared_ptr<::engine::Component> Clone() const override {                         \
        return std::make_shared<Type>(*this);                                             \
    }                                                                                     \
    std::string_view TypeName() const override {                                          \
        return #Type;                                                                     \
    }                                                                                     \
    bool OverridesUpdate() const override {                                               \
        /* An inherited Update names Component's own member. */                           \
        return !std::is_same_v<decltype(&Type::Update), void (::engine::Component::*)()>; \
    }                                                                                     \
                                                                                          \
  private:

}  // namespace engine
