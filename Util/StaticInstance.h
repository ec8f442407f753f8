#pragma once

#include "Engine/Core/Engine.h"

// What happens when a second scene-wide component of a class wakes while the first still lives
// (a scene loaded over kept objects, a test that builds two). The rules differ on purpose:
//
// - KeepLast: UiManager, LevelManager. They belong to one scene; the scene just built is the
//   one that plays, and its Awake runs last.
// - KeepFirst: AudioManager, VibrationController. The first one already read the switches and
//   plays; a second one stays quiet instead of restarting the music.
// - DestroyDuplicate: InstanceMonoBase (FunctionDefine, the HTTP managers, the deposit panels)
//   and GameSessionCounter. They outlive scene loads, so a reloaded scene brings a copy that
//   must go before it acts a second time (a second session count, a second set-up).
//
// Every static instance registers in Awake through RegisterInstance and is cleared in OnDestroy
// through ClearInstance; OnDestroy runs for each component when its scene or its engine goes,
// so one process can run many games one after another.
enum class DuplicateRule { KeepLast, KeepFirst, DestroyDuplicate };

// True when self is now the instance; false for a duplicate that the rule turns away (with
// DestroyDuplicate its object is destroyed at the end of the frame).
template <class T>
bool RegisterInstance(T*& instance, T* self, DuplicateRule rule) {
    if (instance && instance != self && rule != DuplicateRule::KeepLast) {
        if (rule == DuplicateRule::DestroyDuplicate)
            engine::Destroy(self->gameObject());
        return false;
    }
    instance = self;
    return true;
}

template <class T>
void ClearInstance(T*& instance, const T* self) {
    if (instance == self)
        instance = nullptr;
}
