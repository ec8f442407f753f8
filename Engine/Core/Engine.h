#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "Engine/Core/Clock.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Input.h"
#include "Engine/Core/RoutineScheduler.h"
#include "Engine/Core/Time.h"

namespace engine {

class BoxCollider;
struct Ray;

// The steps of a frame that subsystems outside the core (network, UI, tweens, drawing,
// settings) hook into. The core runs the steps in the order of this list.
enum class FrameStep { Deliver, Input, Tweens, Draw, EndOfFrame };

// Owns the scene, the clocks, the routines and the frame loop. One engine is "current" at a
// time; game code reaches it through static facades (Time, Input, Settings ...). The newest
// engine is current, and an engine is current while it runs its own frame, the callbacks of its
// components and its scene loads, so code of an older engine that still runs reaches its own
// services, not the newer one's.
//
// Frame order: 1 clocks advance; 2 fixed steps resume the routines waiting for one;
// 3 network and web-view completions are delivered; 4 input (UI first, then the topmost
// collider); 5 Start calls, then every Update in creation order; 6 routines waiting for a frame
// or for seconds resume; 7 tweens advance; 8 draw; 9 end of frame: routines waiting for it
// resume, destroys take effect, changed settings are handed to the disk writer.
class Engine {
  public:
    explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<ManualClock>());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    // Objects.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    GameObject* CreateTemplate(std::string name, Transform* parent = nullptr);
    // Deep copy of a hierarchy with its components; references inside the copy that pointed into
    // the original point into the copy.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, Vector3 position, Vector3 euler,
                            Transform* parent = nullptr);
    void Destroy(Object* object, double delaySeconds = 0);
    void DontDestroyOnLoad(GameObject* object);
    // A scene object by slash path from a root ("Canvas/Play/DealButton").
    GameObject* Find(std::string_view path) const;
    std::vector<GameObject*> Roots() const;
    size_t ObjectCount() const { return objects_.size(); }

    // Scenes: a scene is a function that builds its objects.
    void AddScene(std::string name, std::function<void(Engine&)> build);
    // Outside a frame the scene loads at once; inside one it loads at the end of the frame.
    void LoadScene(std::string_view name);
    const std::string& ActiveScene() const { return activeScene_; }

    // Frames.
    void Frame();
    void RunFrames(int count);
    void RunSeconds(double seconds);
    bool InFrame() const { return inFrame_; }

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Clock& clock() { return *clock_; }
    RoutineScheduler& routines() { return routines_; }
    Input& input() { return input_; }

    // One instance per engine of a subsystem that lives outside the core (tweens, UI events,
    // audio ...), made on first use with T(Engine&) and gone after the scene is.
    template <class T>
    T& GetService() {
        auto it = services_.find(std::type_index(typeid(T)));
        if (it != services_.end())
            return *static_cast<T*>(it->second.get());
        auto service = std::make_shared<T>(*this);
        T& ref = *service;
        services_.emplace(std::type_index(typeid(T)), std::move(service));
        serviceOrder_.push_back(std::type_index(typeid(T)));
        return ref;
    }

    using HookId = uint64_t;
    HookId AddFrameHook(FrameStep step, std::function<void()> hook);
    // Runs after the components have heard of a focus change (true: back in the foreground),
    // for the engine's own services that must act on it, such as saving settings at once.
    HookId AddFocusHook(std::function<void(bool focused)> hook);
    // Removes a frame or focus hook.
    void RemoveFrameHook(HookId id);

    // Tells every active component that the application gained or lost the foreground.
    void BroadcastFocus(bool focused);

  private:
    // The life of objects and components is the engine's own business: GameObject and Component
    // report to it, nothing else may.
    friend class GameObject;
    friend class Component;
    // Calls a component callback; an exception is logged and the frame goes on.
    void Invoke(Component& component, const char* what, void (Component::*callback)());
    void Register(std::shared_ptr<GameObject> object);
    void RegisterComponent(const std::shared_ptr<Component>& component);
    void ActivateComponent(Component& component);
    void DeactivateComponent(Component& component);

    void RunHooks(FrameStep step);
    void AdvanceClocks();
    void RunFixedSteps();
    void RunUpdates();
    void RunEndOfFrame();
    void ApplyDestroys();
    void DestroyNow(Object& object);
    void DestroyObjectTree(GameObject& object);
    void DestroyComponent(Component& component);
    void LoadSceneNow(const std::string& name);
    void DeliverPresses();
    BoxCollider* NearestCollider(const Ray& ray) const;
    void TapComponentsOf(GameObject& object);
    void PruneDestroyed();

    std::unique_ptr<Clock> clock_;
    Time time_;
    RoutineScheduler routines_;
    Input input_;
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<std::shared_ptr<Component>> components_;
    // Kept apart from the full list so a frame walks only what may still need a call: the
    // components that have not started, and those whose class overrides Update.
    std::vector<std::shared_ptr<Component>> unstarted_;
    std::vector<std::shared_ptr<Component>> updaters_;
    // Presses look for colliders only, so they are listed apart from the thousands of others.
    std::vector<std::shared_ptr<Component>> colliders_;
    struct PendingDestroy {
        std::weak_ptr<Object> target;
        double at;
    };
    std::vector<PendingDestroy> pendingDestroys_;
    std::map<std::string, std::function<void(Engine&)>, std::less<>> scenes_;
    std::string activeScene_;
    std::string pendingScene_;
    struct Hook {
        HookId id;
        FrameStep step;
        std::function<void()> run;
    };
    std::vector<Hook> hooks_;
    std::vector<std::pair<HookId, std::function<void(bool)>>> focusHooks_;
    HookId nextHook_ = 1;
    bool inFrame_ = false;
    std::map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::type_index> serviceOrder_;
    Engine* previous_;
};

// The game-facing shorthands for the current engine.
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
    return Engine::Current().Instantiate(original, parent);
}
inline void Destroy(Object* object, double delaySeconds = 0) {
    if (object)
        Engine::Current().Destroy(object, delaySeconds);
}

}  // namespace engine
