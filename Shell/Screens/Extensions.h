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
    // The routine behind Wait, for a caller that hosts it itself.
    static engine::Routine ExecuteAction(float delay, std::function<void()> action);
    // Calls action at once when it is set; the host is not used.
    static void ExtensionCall(engine::Component* host, const std::function<void()>& action);

    // Adds to the stored balance at once; the counter shows it after waitTime seconds.
    // isPartPlay and partWaitTime are kept for the callers' sake; the flourish is theirs to play.
    static void ScoreAdder(int valueToAdd, float waitTime, bool isPartPlay, float partWaitTime);
    // Takes valueToAdd off the balance and refreshes the counter at once. There is no floor:
    // callers check the balance first.
    static void ScoreRemover(int valueToAdd);
    // Adds a random reward (130 .. 198 coins with a multiplier of 0) and returns it.
    static int ScoreAdd(float multiplier);

    // The last player in the list that is not playing; the first when all are.
    static engine::Animator* GetAnimFromList(const AnimList& anims);
    // Plays the player GetAnimFromList picks (moved to targetPos first); an empty list does
    // nothing.
    static void PlayRealAnim(const AnimList& allAnim);
    static void PlayRealAnim(const AnimList& allAnim, engine::Vector3 targetPos);
    // The world point depth units in front of the camera under the rectangle's screen position,
    // or under the pointer.
    static engine::Vector3 SetHandlePositionScreenSpace(const engine::Transform& screenPos,
                                                        const engine::Camera& camera, float depth);
    static engine::Vector3 SetHandlePositionScreenSpace(const engine::Camera& camera, float depth);
};
