/*
 * Helpers for delayed actions, coin changes, pooled animations and placing things in front of a
 * camera. Wait runs ExecuteAction as a routine on a component. The score methods change the stored
 * coin total through UiManager's static calls first and then refresh the text if a UiManager
 * exists, so coins count even without one. Both PlayRealAnim forms take their animator from
 * GetAnimFromList.
 */
#include "Shell/Screens/Extensions.h"

#include <cmath>
#include <utility>

#include "Engine/Core/Camera.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Transform.h"
#include "Engine/UI/Canvas.h"
#include "Shell/Screens/UiManager.h"
#include "Util/StoredRange.h"

using engine::Animator;
using engine::Vector3;

void Extensions::Wait(engine::Component* host, float delay, std::function<void()> action) {
    // With no host, or one about to be destroyed, the action is dropped and never called.
    if (!host || host->IsDestroyRequested())
        return;
    host->StartRoutine(ExecuteAction(delay, std::move(action)));
}

// Both parameters are taken by value because the routine outlives the call that made it; a
// reference would dangle after the first wait. Even a delay of 0 waits for the next fixed step.
engine::Routine Extensions::ExecuteAction(float delay, std::function<void()> action) {
    co_await engine::NextFixedStep{};
    co_await engine::WaitForSeconds{delay};
    if (action)
        action();
}

void Extensions::ExtensionCall(engine::Component*, const std::function<void()>& action) {
    if (action)
        action();
}

void Extensions::ScoreAdder(int valueToAdd, float waitTime, bool, float) {
    UiManager::SetTotalCoins(
        StoredRange::SaturatedAdd(UiManager::TotalCoins(), valueToAdd, "Coins"));
    if (UiManager::Instance)
        UiManager::Instance->SetCoinTextPlayArea(UiManager::TotalCoins(), waitTime);
}

void Extensions::ScoreRemover(int valueToAdd) {
    // Widened before negating, since the negative of the smallest int does not fit in an int.
    UiManager::SetTotalCoins(StoredRange::SaturatedAdd(
        UiManager::TotalCoins(), -static_cast<long long>(valueToAdd), "Coins"));
    if (UiManager::Instance)
        UiManager::Instance->RefreshCoinText();
}

int Extensions::ScoreAdd(float multiplier) {
    const int k = engine::Random::Range(2, 4);
    const int m = engine::Random::Range(100, 150);
    // The default rounding mode sends halves to the even neighbour, as the reward table expects.
    const float v = static_cast<float>(k) * multiplier + static_cast<float>(m);
    // With k = 3, multiplier 1.5 and m = 120, v is 124.5 and rounds to 124; a last draw of 35
    // makes 159.
    const int value = static_cast<int>(std::nearbyint(v)) + engine::Random::Range(30, 50);
    // The coins are credited here, so a caller must not add the returned value again.
    ScoreAdder(value, 0, true, 0);
    return value;
}

Animator* Extensions::GetAnimFromList(const AnimList& anims) {
    // Searches from the back for an idle animator, skipping empty entries. When all are busy the
    // first is reused; it can be null, so callers check.
    for (auto it = anims.rbegin(); it != anims.rend(); ++it)
        if (Animator* anim = it->get(); anim && !anim->IsPlaying())
            return anim;
    return anims.empty() ? nullptr : anims.front().get();
}

void Extensions::PlayRealAnim(const AnimList& allAnim) {
    if (Animator* anim = GetAnimFromList(allAnim))
        anim->Play();
}

void Extensions::PlayRealAnim(const AnimList& allAnim, Vector3 targetPos) {
    Animator* anim = GetAnimFromList(allAnim);
    if (!anim)
        return;
    anim->transform()->SetPosition(targetPos);
    anim->Play();
}

Vector3 Extensions::SetHandlePositionScreenSpace(const engine::Transform& screenPos,
                                                 const engine::Camera& camera, float depth) {
    engine::Vector2 point;
    if (const engine::Canvas* canvas = engine::Canvas::Of(screenPos)) {
        point = canvas->ScreenRect(screenPos).Center();
    } else {
        const Vector3 seen = camera.WorldToScreenPoint(screenPos.position());
        point = {seen.x, seen.y};
    }
    // Only x and y of the screen point are used; depth replaces the distance from the camera.
    return camera.ScreenToWorldPoint({point.x, point.y, depth});
}

Vector3 Extensions::SetHandlePositionScreenSpace(const engine::Camera& camera, float depth) {
    const engine::Vector2 pointer = engine::Engine::Current().input().mousePosition();
    return camera.ScreenToWorldPoint({pointer.x, pointer.y, depth});
}
