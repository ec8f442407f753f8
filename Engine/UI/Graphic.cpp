/*
 * Enters each graphic in its engine's UiRaycastTargets service on waking and takes it out again on
 * destruction.
 */
#include "Engine/UI/Graphic.h"

#include "Engine/Core/Engine.h"
#include "Engine/UI/UiRaycaster.h"

namespace engine {

void Graphic::Awake() {
    gameObject()->engine().GetService<UiRaycastTargets>().Add(this);
}

void Graphic::OnDestroy() {
    gameObject()->engine().GetService<UiRaycastTargets>().Remove(this);
}

}  // namespace engine
