#pragma once

#include "Engine/Core/Component.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Util/StaticInstance.h"

// A scene component of which one lives at a time: it survives scene loads, and a copy that a
// reloaded scene brings along removes its own object (DuplicateRule::DestroyDuplicate).
// Subclasses start up in _Awake.
//
// Subclasses that override Awake or OnDestroy call these versions first.
template <class T>
class InstanceMonoBase : public engine::Component {
  public:
    static inline T* Instance = nullptr;

    void Awake() override {
        if (!RegisterInstance(Instance, static_cast<T*>(this), DuplicateRule::DestroyDuplicate)) {
            duplicate_ = true;
            return;
        }
        gameObject()->engine().DontDestroyOnLoad(gameObject());
        _Awake();
    }
    void OnDestroy() override { ClearInstance(Instance, static_cast<T*>(this)); }
    bool IsDuplicate() const { return duplicate_; }

  protected:
    virtual void _Awake() {}

  private:
    bool duplicate_ = false;
};
