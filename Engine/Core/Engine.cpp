/*
 * Runs the scene from frame to frame and carries its objects and components through creation,
 * activation, copying and destruction. New components go into a full list and into narrower ones
 * for starting, updating and tapping, and the frame steps walk those in registration order.
 * Callbacks may create or destroy things midway, so walks go by index or over a snapshot, and
 * destroyed entries stay listed until a prune. Destroy requests and scene loads made inside a
 * frame wait for its end. Component callbacks run through one guarded call that also makes this
 * engine the current one.
 */
#include "Engine/Core/Engine.h"

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <utility>

#include "Engine/Core/BoxCollider.h"
#include "Engine/Core/Camera.h"
#include "Engine/Core/GuardedCall.h"
#include "Engine/Core/Log.h"

namespace engine {
namespace {
// Not owning. The constructor and CurrentScope each keep the value they replace, so it can be put
// back later.
Engine* currentEngine = nullptr;

// Clears the in-frame flag however the frame ends, so a later LoadScene still builds its scene.
class InFrameScope {
  public:
    explicit InFrameScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~InFrameScope() { flag_ = false; }
    InFrameScope(const InFrameScope&) = delete;
    InFrameScope& operator=(const InFrameScope&) = delete;

  private:
    bool& flag_;
};

// Makes an engine the current one while it runs its own work (a frame, a callback of one of its
// components, a scene load), so the static facades reach that engine's services even while a
// newer engine exists; whichever was current before is current again afterwards.
class CurrentScope {
  public:
    // Scopes nest like a stack: if engine B is current when A runs a frame, the value goes from B
    // to A and back to B.
    explicit CurrentScope(Engine* engine) : previous_(std::exchange(currentEngine, engine)) {}
    ~CurrentScope() { currentEngine = previous_; }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

  private:
    Engine* previous_;
};
}  // namespace

// The initializer of previous_ reads currentEngine before the body replaces it. The wall clock is
// filled in here so that code running before the first frame already reads a proper time.
Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)), routines_(time_), previous_(currentEngine) {
    currentEngine = this;
    time_.wallClock = clock_->WallNow();
}

Engine::~Engine() {
    {
        // This scope has to end before previous_ is restored below, because its destructor puts
        // back the engine it found, which for the newest engine is this one.
        CurrentScope scope(this);
        // Components see OnDisable and OnDestroy, so static instances they registered are cleared.
        for (auto* root : Roots())
            DestroyObjectTree(*root);
        // The engine lets go of objects and components while the services still exist, so
        // destructors that run here can still reach them.
        objects_.clear();
        components_.clear();
        unstarted_.clear();
        updaters_.clear();
        colliders_.clear();
        // Services go in the reverse order of their making: later ones may lean on earlier ones.
        for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it)
            services_.erase(*it);
    }
    currentEngine = previous_;
}

// Ends the process when there is no engine, as there is no reference to return. Code that can do
// without one calls TryCurrent and tests for null.
Engine& Engine::Current() {
    if (!currentEngine) {
        Log::Error("No engine is running: create an engine::Engine before using the scene.");
        std::terminate();
    }
    return *currentEngine;
}

Engine* Engine::TryCurrent() {
    return currentEngine;
}

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
    auto object = std::make_shared<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    if (parent) {
        // A child made under a template is a template too, and carries the flag before it joins
        // the parent.
        raw->isTemplate_ = parent->gameObject()->isTemplate_;
        raw->transform_.SetParent(parent, false);
    }
    Register(std::move(object));
    return raw;
}

GameObject* Engine::CreateTemplate(std::string name, Transform* parent) {
    auto object = std::make_shared<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    // Find passes over template roots, but Roots still lists them, so a scene load destroys those
    // that are not persistent.
    raw->isTemplate_ = true;
    raw->persistent_ = false;
    if (parent)
        raw->transform_.SetParent(parent, false);
    Register(std::move(object));
    return raw;
}

void Engine::Register(std::shared_ptr<GameObject> object) {
    objects_.push_back(std::move(object));
}

// Registration order becomes the order of Start and Update calls. The narrower lists are filled by
// checks made once here, and NearestCollider relies on the one for BoxCollider when it casts
// without checking.
void Engine::RegisterComponent(const std::shared_ptr<Component>& component) {
    components_.push_back(component);
    unstarted_.push_back(component);
    if (component->OverridesUpdate())
        updaters_.push_back(component);
    if (dynamic_cast<BoxCollider*>(component.get()))
        colliders_.push_back(component);
}

// The pointer names Component's member, but the call is virtual and lands in the derived override.
// The label reads the owner's name, so gameObject_ must be set first; a log line may begin
// "Spinner.Update on 'Wheel'".
void Engine::Invoke(Component& component, const char* what, void (Component::*callback)()) {
    CurrentScope scope(this);
    GuardedCall(std::string(component.TypeName()) + "." + what + " on '" +
                    component.gameObject()->name + "'",
                [&] { (component.*callback)(); });
}

void Engine::ActivateComponent(Component& c) {
    // The flag is set before the call, so Awake runs once even if it throws or leads back here.
    if (!c.awoken_) {
        c.awoken_ = true;
        Invoke(c, "Awake", &Component::Awake);
    }
    // Tested after Awake, which may have disabled the component, asked for its destruction or
    // deactivated its object. enableNotified_ keeps OnEnable from repeating without an OnDisable
    // between.
    if (c.enabled_ && !c.enableNotified_ && !c.IsDestroyRequested() &&
        c.gameObject_->activeInHierarchy()) {
        c.enableNotified_ = true;
        Invoke(c, "OnEnable", &Component::OnEnable);
    }
}

void Engine::DeactivateComponent(Component& c) {
    // Routines stop when the object goes inactive; disabling just the component leaves them
    // running.
    if (!c.gameObject_->activeInHierarchy())
        routines_.StopAllOf(c);
    if (!c.enableNotified_)
        return;
    c.enableNotified_ = false;
    Invoke(c, "OnDisable", &Component::OnDisable);
}

namespace {
struct CopyMaps {
    // Maps originals to their copies, for both objects and components, so one lookup can redirect
    // a reference to either kind.
    std::unordered_map<const Object*, Object*> copies;
    // Each copy with the object it was made from, parents before children.
    std::vector<std::pair<const GameObject*, GameObject*>> created;
};

GameObject* CopyTree(Engine& engine, const GameObject& source, Transform* parent, CopyMaps& maps) {
    GameObject* copy = engine.CreateObject(source.name, nullptr);
    copy->tag = source.tag;
    // The copy has no components yet, so changing its active state here cannot call any of theirs.
    copy->SetActive(source.activeSelf());
    Transform& t = copy->transform();
    const Transform& s = source.transform();
    t.SetLocalPosition(s.localPosition());
    t.SetLocalEulerAngles(s.localEulerAngles());
    t.SetLocalScale(s.localScale());
    t.SetSize(s.size());
    t.SetPivot(s.pivot());
    if (parent)
        t.SetParent(parent, false);
    maps.copies[&source] = copy;
    maps.created.emplace_back(&source, copy);
    // A child already marked for destruction is left out together with everything below it.
    for (auto& child : s.children())
        if (!child->gameObject()->IsDestroyRequested())
            CopyTree(engine, *child->gameObject(), &t, maps);
    return copy;
}
}  // namespace

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
    CopyMaps maps;
    // The copy is built inactive so nothing wakes before its references point into it.
    GameObject* root;
    std::vector<std::pair<GameObject*, std::shared_ptr<Component>>> components;
    {
        // Opened before the components are cloned, because the references it gathers are the ones
        // redirected below.
        RefRemapScope scope;
        // The copy is built without a parent and attached later, so copying an object into its own
        // hierarchy does not lengthen the child lists being walked.
        root = CopyTree(*this, original, nullptr, maps);
        const bool rootActive = original.activeSelf();
        // Written straight to the field, bypassing SetActive, since this is a temporary state
        // while the copy is put together.
        root->activeSelf_ = false;
        for (auto& [source, copy] : maps.created) {
            for (auto& component : source->components()) {
                if (component->IsDestroyRequested())
                    continue;
                auto clone = component->Clone();
                clone->gameObject_ = copy;
                maps.copies[component.get()] = clone.get();
                components.emplace_back(copy, clone);
            }
        }
        // A reference to something inside the original is moved to its counterpart. One to an
        // outside object is not in the map and keeps its target, and an empty or expired one is
        // skipped.
        for (RefBase* ref : scope.Refs()) {
            auto target = ref->Lock();
            if (!target)
                continue;
            auto it = maps.copies.find(target.get());
            if (it != maps.copies.end())
                ref->SetObject(it->second);
        }
        root->activeSelf_ = rootActive;
    }
    // Components join their owners only after their references are redirected, parents before
    // children, which also sets their Start and Update order.
    for (auto& [owner, component] : components) {
        owner->components_.push_back(component);
        RegisterComponent(component);
    }
    if (parent)
        root->transform_.SetParent(parent, false);
    // A copy placed under a template becomes a template down to its last descendant, and returns
    // before the OnParentChanged call below.
    if (parent && parent->gameObject()->isTemplate_) {
        for (auto& [source, copy] : maps.created)
            copy->isTemplate_ = true;
        return root;
    }
    root->OnParentChanged();
    return root;
}

// The placement is applied after the copy has its parent, so it is not read as local to it. An
// Awake or OnEnable that runs during the copying still sees the original's local placement.
GameObject* Engine::Instantiate(const GameObject& original, Vector3 position, Vector3 euler,
                                Transform* parent) {
    GameObject* copy = Instantiate(original, parent);
    copy->transform().SetPosition(position);
    copy->transform().SetEulerAngles(euler);
    return copy;
}

void Engine::Destroy(Object* object, double delaySeconds) {
    if (!object || object->destroyRequested_)
        return;
    // An immediate request marks the object now, though its callbacks wait for the end of the
    // frame. A delayed one leaves the mark clear, so a later immediate Destroy is still accepted.
    // Delays count in scaled time: a delay of 2 asked for at time 5 falls due at 7.
    if (delaySeconds <= 0)
        object->destroyRequested_ = true;
    pendingDestroys_.push_back({object->weak_from_this(), time_.time + delaySeconds});
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    // The root is marked because a scene load looks at the flag of roots alone.
    if (object)
        object->transform().root()->gameObject()->persistent_ = true;
}

GameObject* Engine::Find(std::string_view path) const {
    // For "Canvas/Play/DealButton" the root name is "Canvas" and "Play/DealButton" is searched
    // below it. Without a slash the whole path is the root name. If several roots share the name,
    // the next is tried when the rest is not found under one.
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (auto& object : objects_) {
        if (object->transform_.parent() || object->isTemplate_ || object->destroyed_)
            continue;
        if (object->name != rootName)
            continue;
        if (slash == std::string_view::npos)
            return object.get();
        if (auto* found = object->Find(path.substr(slash + 1)))
            return found;
    }
    return nullptr;
}

// Returns a snapshot, so callers can destroy roots or create objects while walking it. Destroying
// alone does not free them, as objects_ holds them until the prune.
std::vector<GameObject*> Engine::Roots() const {
    std::vector<GameObject*> roots;
    for (auto& object : objects_)
        if (!object->transform_.parent() && !object->destroyed_)
            roots.push_back(object.get());
    return roots;
}

void Engine::DestroyComponent(Component& c) {
    if (c.destroyed_)
        return;
    // Marked before any callback, so ActivateComponent will not send OnEnable to a component on
    // its way out. OnDisable goes to those that had OnEnable, and OnDestroy to those that had
    // Awake.
    c.destroyRequested_ = true;
    routines_.StopAllOf(c);
    if (c.enableNotified_) {
        c.enableNotified_ = false;
        Invoke(c, "OnDisable", &Component::OnDisable);
    }
    if (c.awoken_)
        Invoke(c, "OnDestroy", &Component::OnDestroy);
    c.destroyed_ = true;
}

void Engine::DestroyObjectTree(GameObject& object) {
    if (object.destroyed_)
        return;
    object.destroyRequested_ = true;
    // The object's own components go before its children. The size is read each round because a
    // callback may add a component.
    for (size_t i = 0; i < object.components_.size(); ++i)
        DestroyComponent(*object.components_[i]);
    // Copied because each destroyed child detaches itself, which would change the list under the
    // loop.
    const auto children = object.transform_.children();
    for (auto* child : children)
        DestroyObjectTree(*child->gameObject());
    object.destroyed_ = true;
    object.transform_.Detach();
}

void Engine::DestroyNow(Object& object) {
    if (auto* go = dynamic_cast<GameObject*>(&object)) {
        DestroyObjectTree(*go);
        return;
    }
    if (auto* component = dynamic_cast<Component*>(&object)) {
        DestroyComponent(*component);
        // A component destroyed alone must leave its owner's list; when a whole object goes, its
        // list goes with it.
        auto& list = component->gameObject_->components_;
        std::erase_if(list, [&](auto& c) { return c.get() == component; });
    }
}

void Engine::ApplyDestroys() {
    if (pendingDestroys_.empty())
        return;
    // The list is taken away first, so a Destroy called from OnDisable or OnDestroy lands in a
    // fresh list and is handled at the next frame's end.
    auto pending = std::exchange(pendingDestroys_, {});
    bool any = false;
    for (auto& entry : pending) {
        auto target = entry.target.lock();
        if (!target || target->destroyed_)
            continue;
        // An entry waits while its time is ahead, unless the object has since been marked. An
        // object due at 10 but destroyed outright at 3 goes at 3, whichever of its entries comes
        // first.
        if (entry.at > time_.time + Time::kEpsilon && !target->destroyRequested_) {
            pendingDestroys_.push_back(entry);
            continue;
        }
        DestroyNow(*target);
        any = true;
    }
    if (!any)
        return;
    PruneDestroyed();
}

// Drops what the end of the frame destroyed from every list, so nothing walks a component whose
// object is gone.
void Engine::PruneDestroyed() {
    auto destroyed = [](auto& c) { return c->destroyed_; };
    // The engine's own references end here, so raw pointers to these objects must not be kept past
    // this point.
    std::erase_if(objects_, [](auto& o) { return o->destroyed_; });
    std::erase_if(components_, destroyed);
    std::erase_if(unstarted_, destroyed);
    std::erase_if(updaters_, destroyed);
    std::erase_if(colliders_, destroyed);
}

void Engine::AddScene(std::string name, std::function<void(Engine&)> build) {
    scenes_[std::move(name)] = std::move(build);
}

void Engine::LoadScene(std::string_view name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        Log::Error("There is no scene named '" + std::string(name) + "': add it with AddScene.");
        return;
    }
    // There is a single slot, so the last scene asked for within a frame wins. The name was looked
    // up before being stored, so LoadSceneNow can count on finding it.
    if (inFrame_) {
        pendingScene_ = std::string(name);
        return;
    }
    CurrentScope scope(this);
    // Passed as a new string because the view may point into text that the load changes or frees,
    // such as the active scene's name.
    LoadSceneNow(std::string(name));
}

// The old scene's callbacks finish and its objects are pruned before the new one is built.
// activeScene_ changes before the builder runs, so the new components already see the new name.
void Engine::LoadSceneNow(const std::string& name) {
    for (auto* root : Roots())
        if (!root->persistent_)
            DestroyObjectTree(*root);
    PruneDestroyed();
    activeScene_ = name;
    scenes_.at(name)(*this);
}

Engine::HookId Engine::AddFrameHook(FrameStep step, std::function<void()> hook) {
    // Frame and focus hooks draw on one counter, which is why RemoveFrameHook can search both
    // lists by id alone. Numbering starts at 1.
    hooks_.push_back({nextHook_, step, std::move(hook)});
    return nextHook_++;
}

Engine::HookId Engine::AddFocusHook(std::function<void(bool)> hook) {
    focusHooks_.emplace_back(nextHook_, std::move(hook));
    return nextHook_++;
}

void Engine::RemoveFrameHook(HookId id) {
    std::erase_if(hooks_, [&](const Hook& h) { return h.id == id; });
    std::erase_if(focusHooks_, [&](const auto& h) { return h.first == id; });
}

void Engine::RunHooks(FrameStep step) {
    // Ids are gathered first and looked up again one by one, so a hook added during the step waits
    // for the next run and a removed one is skipped.
    std::vector<HookId> ids;
    for (auto& hook : hooks_)
        if (hook.step == step)
            ids.push_back(hook.id);
    for (HookId id : ids) {
        auto it = std::find_if(hooks_.begin(), hooks_.end(), [&](auto& h) { return h.id == id; });
        if (it == hooks_.end())
            continue;
        // Run from a copy, since the hook may remove itself or add others and so move or destroy
        // the stored function.
        auto run = it->run;
        GuardedCall("A frame hook", run);
    }
}

void Engine::AdvanceClocks() {
    // The cap keeps a long stall from becoming one huge step. Scaling follows it: a raw 0.02 at
    // timeScale 0.5 gives a deltaTime of 0.01. realtimeSinceStartup is not capped and can run
    // ahead of unscaledTime.
    const double raw = std::min(clock_->NextFrameDelta(), Time::kMaxDelta);
    time_.unscaledDeltaTime = raw;
    time_.deltaTime = raw * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += raw;
    time_.realtimeSinceStartup = clock_->RealSinceStart();
    time_.wallClock = clock_->WallNow();
    ++time_.frameCount;
}

void Engine::RunFixedSteps() {
    // Catches up in whole steps and carries the rest over. If the step were 0.02, a time of 0.05
    // would run two steps and leave 0.01. The epsilon admits a step that rounding left just short.
    while (time_.fixedTime + Time::kFixedStep <= time_.time + Time::kEpsilon) {
        time_.fixedTime += Time::kFixedStep;
        routines_.ResumeFixedStep();
    }
}

void Engine::DeliverPresses() {
    input_.BeginFrame();
    input_.pointerOverUi = false;
    for (const auto& event : input_.TakeQueued()) {
        // What the overlay takes is not noted, so game code polling the input does not see it.
        if (input_.OfferToOverlay(event))
            continue;
        // Noted before the UI is asked, so polled state includes events the UI takes. Past the UI,
        // only the start of a press can tap a collider.
        input_.Note(event);
        if (input_.OfferToUi(event) || event.phase != PointerPhase::Began)
            continue;
        // Looked up for each press, because an earlier tap handler may have changed the camera.
        Camera* camera = Camera::MainOf(*this);
        if (!camera)
            continue;
        if (BoxCollider* hit = NearestCollider(camera->ScreenPointToRay(event.position)))
            TapComponentsOf(*hit->gameObject());
    }
}

BoxCollider* Engine::NearestCollider(const Ray& ray) const {
    BoxCollider* best = nullptr;
    float bestDistance = 0;
    for (auto& entry : colliders_) {
        auto* collider = static_cast<BoxCollider*>(entry.get());
        if (collider->destroyed_ || !collider->isActiveAndEnabled())
            continue;
        const float d = collider->Raycast(ray);
        // A negative distance is a miss. On a tie the collider registered first stays, as the
        // comparison is strict.
        if (d >= 0 && (!best || d < bestDistance)) {
            best = collider;
            bestDistance = d;
        }
    }
    return best;
}

void Engine::TapComponentsOf(GameObject& object) {
    // Held, so that a tap handler destroying its own object leaves the walk on live memory.
    auto owner = object.shared_from_this();
    for (size_t i = 0; i < object.components_.size(); ++i) {
        auto component = object.components_[i];
        if (component->isActiveAndEnabled())
            Invoke(*component, "OnTap", &Component::OnTap);
    }
}

void Engine::RunUpdates() {
    // The count is fixed up front, so components created by a Start call wait for the next frame.
    // Inactive ones stay in the list until they can start.
    const size_t toStart = unstarted_.size();
    for (size_t i = 0; i < toStart && i < unstarted_.size(); ++i) {
        auto component = unstarted_[i];
        if (component->started_ || component->destroyed_ || !component->isActiveAndEnabled())
            continue;
        // Set before the call, so a Start that throws is not tried again.
        component->started_ = true;
        Invoke(*component, "Start", &Component::Start);
    }
    std::erase_if(unstarted_, [](auto& c) { return c->started_ || c->destroyed_; });
    const size_t count = updaters_.size();
    for (size_t i = 0; i < count && i < updaters_.size(); ++i) {
        Component* component = updaters_[i].get();
        // Keeps Update from coming before Start, for instance for a component created during the
        // Start calls above.
        if (!component->started_ || component->destroyed_ || !component->isActiveAndEnabled())
            continue;
        // Holds the component through its Update, which may grow updaters_ and move its entries.
        auto keep = updaters_[i];
        Invoke(*component, "Update", &Component::Update);
    }
    std::erase_if(updaters_, [](auto& c) { return c->destroyed_; });
}

void Engine::BroadcastFocus(bool focused) {
    CurrentScope scope(this);
    const size_t count = components_.size();
    for (size_t i = 0; i < count && i < components_.size(); ++i) {
        auto component = components_[i];
        if (!component->isActiveAndEnabled())
            continue;
        GuardedCall(std::string(component->TypeName()) + " focus handler", [&] {
            // Both calls share one guard, so an exception from the first skips the second. Gaining
            // focus passes true here and false to the pause handler.
            component->OnApplicationFocus(focused);
            component->OnApplicationPause(!focused);
        });
    }
    // Copied so that a hook can add or remove hooks during the walk; one removed midway is still
    // called this time.
    const auto hooks = focusHooks_;
    for (const auto& [id, hook] : hooks) {
        try {
            hook(focused);
        } catch (const std::exception& e) {
            Log::Error(std::string("A focus hook threw: ") + e.what());
        }
    }
}

void Engine::RunEndOfFrame() {
    // Routines resume before destroys are applied, so an immediate Destroy they ask for takes
    // effect in this same frame.
    routines_.ResumeEndOfFrame();
    ApplyDestroys();
    RunHooks(FrameStep::EndOfFrame);
    // The slot is emptied before loading, so a LoadScene called by the builder is kept. It still
    // counts as inside the frame and loads at the next frame's end.
    if (!pendingScene_.empty())
        LoadSceneNow(std::exchange(pendingScene_, {}));
}

void Engine::Frame() {
    CurrentScope current(this);
    InFrameScope scope(inFrame_);
    AdvanceClocks();
    RunFixedSteps();
    RunHooks(FrameStep::Deliver);
    DeliverPresses();
    RunHooks(FrameStep::Input);
    RunUpdates();
    routines_.ResumeFrame();
    RunHooks(FrameStep::Tweens);
    RunHooks(FrameStep::Draw);
    RunEndOfFrame();
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count; ++i)
        Frame();
}

void Engine::RunSeconds(double seconds) {
    // Counts scaled time, so the number of frames depends on timeScale, and frames must move time
    // forward for the loop to end. At 0.25 a frame, one second takes four; the epsilon avoids a
    // fifth from rounding.
    const double end = time_.time + seconds;
    while (time_.time + Time::kEpsilon < end)
        Frame();
}

}  // namespace engine
