#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Engine;

// Common base of scene objects and components: identity and the destroyed mark that makes
// every reference to it read as empty.
class Object : public std::enable_shared_from_this<Object> {
  public:
    Object();
    Object(const Object&);
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    uint64_t InstanceId() const { return instanceId_; }
    // True once the end-of-frame destroy has happened.
    bool IsDestroyed() const { return destroyed_; }
    // True from the Destroy call on (the object still lives until the end of the frame).
    bool IsDestroyRequested() const { return destroyRequested_; }

  private:
    friend class Engine;
    friend class GameObject;
    uint64_t instanceId_;
    bool destroyRequested_ = false;
    bool destroyed_ = false;
};

class RefBase;

// While a hierarchy is copied, every reference copied with it is noted here so that references
// into the original can be pointed at the matching copies afterwards.
class RefRemapScope {
  public:
    RefRemapScope();
    ~RefRemapScope();
    RefRemapScope(const RefRemapScope&) = delete;
    RefRemapScope& operator=(const RefRemapScope&) = delete;
    static RefRemapScope* Active();
    void Note(RefBase* ref) { refs_.push_back(ref); }
    void Forget(RefBase* ref);
    const std::vector<RefBase*>& Refs() const { return refs_; }

  private:
    std::vector<RefBase*> refs_;
    RefRemapScope* previous_;
};

class RefBase {
  public:
    RefBase() = default;
    RefBase(const RefBase& other);
    RefBase& operator=(const RefBase& other);
    ~RefBase();

    Object* GetObject() const;
    void SetObject(Object* object);
    // The raw target, even if destroyed (for remapping only).
    std::shared_ptr<Object> Lock() const { return target_.lock(); }

  protected:
    std::weak_ptr<Object> target_;
};

// A weak handle to an object or component: reads as empty once its target is destroyed.
template <class T>
class Ref : public RefBase {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { SetObject(object); }
    T* get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    Ref& operator=(T* object) {
        SetObject(object);
        return *this;
    }
};

}  // namespace engine
