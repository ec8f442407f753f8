#pragma once

#include <functional>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Engine/UI/Animator.h"
#include "Shell/Input/InputExtensions.h"
#include "Util/ExtensionsUtil.h"

namespace engine {
class Camera;
class Component;
class Transform;
}  // namespace engine

// The game's utility operations: the coin balance, the delayed call and the coin-flight
// animations here, the general helpers and the pointer test inherited.
struct Extensions : ExtensionsUtil, InputExtensions {
    using AnimList = std::vector<engine::Ref<engine::Animator>>;

    // Calls action after the next fixed step and delay seconds of game time; nothing happens
    // when the host is destroyed first (or is missing).
    static void Wait(engine::Component* host, float delay, std::function<void()> action);
    static engine::Routine ExecuteAction(float delay, std::function<void()> action);
    static void ExtensionCall(engine::Component* host, const std::function<void()>& action);

    // isPartPlay and partWaitTime are kept for the callers' sake; the flourish is theirs to play.
    static void ScoreAdder(int valueToAdd, float waitTime, bool isPartPlay, float partWaitTime);
    static void ScoreRemover(int valueToAdd);
    static int ScoreAdd(float multiplier);

    static engine::Animator* GetAnimFromList(const AnimList& anims);
    static void PlayRealAnim(const AnimList& allAnim);
    static void PlayRealAnim(const AnimList& allAnim, engine::Vector3 targetPos);
    static engine::Vector3 SetHandlePositionScreenSpace(const engine::Transform& screenPos,
                                                        const engine::Camera& camera, float depth);
    static engine::Vector3 SetHandlePositionScreenSpace(const engine::Camera& camera, float depth);
};
