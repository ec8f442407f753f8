/*
 * Numbers objects, resolves weak references to them and records the references copied while a
 * RefRemapScope is active. The active scope is kept per thread, and scopes nest by restoring the
 * previous one. A copy-constructed RefBase notes its address with the scope and its destructor
 * withdraws it, so a temporary copy leaves no stale pointer there.
 */
#include "Engine/Core/Object.h"

#include <algorithm>
#include <atomic>

namespace engine {
namespace {
std::atomic<uint64_t> nextInstanceId{1};
thread_local RefRemapScope* activeRemapScope = nullptr;
}  // namespace

Object::Object() : instanceId_(nextInstanceId++) {}
// A copy is an object in its own right: it gets a new id, cleared destroy marks and a fresh base
// that shares no ownership with the original.
Object::Object(const Object&)
    : std::enable_shared_from_this<Object>(), instanceId_(nextInstanceId++) {}

RefRemapScope::RefRemapScope() : previous_(activeRemapScope) {
    activeRemapScope = this;
}
RefRemapScope::~RefRemapScope() {
    activeRemapScope = previous_;
}
RefRemapScope* RefRemapScope::Active() {
    return activeRemapScope;
}

void RefRemapScope::Forget(RefBase* ref) {
    auto it = std::find(refs_.begin(), refs_.end(), ref);
    if (it != refs_.end())
        refs_.erase(it);
}

RefBase::RefBase(const RefBase& other) : target_(other.target_) {
    if (auto* scope = RefRemapScope::Active())
        scope->Note(this);
}

RefBase& RefBase::operator=(const RefBase& other) {
    // Only the target changes; unlike copy construction, assignment notes nothing with the scope.
    target_ = other.target_;
    return *this;
}

RefBase::~RefBase() {
    if (auto* scope = RefRemapScope::Active())
        scope->Forget(this);
}

Object* RefBase::GetObject() const {
    auto locked = target_.lock();
    if (!locked || locked->IsDestroyed())
        return nullptr;
    // The lock ends on return, so the raw pointer does not keep the object alive.
    return locked.get();
}

void RefBase::SetObject(Object* object) {
    if (!object) {
        target_.reset();
        return;
    }
    // An object not owned by a shared_ptr gives an empty weak pointer, and the reference then
    // reads as null.
    target_ = object->weak_from_this();
}

}  // namespace engine
