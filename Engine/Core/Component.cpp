/*
 * Passes a component's requests on to its engine: enabling and disabling go to the activation
 * calls, routines to the scheduler with this component as their owner. Until a game object is set,
 * these requests change at most the enabled flag.
 */
#include "Engine/Core/Component.h"

#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"

namespace engine {

Transform* Component::transform() const {
    return gameObject_ ? &gameObject_->transform() : nullptr;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !IsDestroyRequested();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // On an inactive object only the flag changes; ActivateComponent reads it later to decide
    // whether OnEnable is due.
    if (!gameObject_ || !gameObject_->activeInHierarchy())
        return;
    if (enabled)
        gameObject_->engine().ActivateComponent(*this);
    else
        gameObject_->engine().DeactivateComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // A disabled component on an active object may still start routines, since only the object's
    // state is checked.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || IsDestroyRequested()) {
        Log::Warning(std::string("A routine of ") + std::string(TypeName()) + " on '" +
                     (gameObject_ ? gameObject_->name : std::string("?")) +
                     "' was not started: its object is inactive or destroyed; activate it first.");
        return {};
    }
    return gameObject_->engine().routines().Start(std::move(routine), *this);
}

void Component::StopRoutine(RoutineHandle handle) {
    if (gameObject_ && handle)
        gameObject_->engine().routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (gameObject_)
        gameObject_->engine().routines().StopAllOf(*this);
}

}  // namespace engine
