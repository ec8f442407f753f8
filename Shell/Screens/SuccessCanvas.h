#pragma once

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/ParticleEffect.h"

// The level-won screen.
class SuccessCanvas : public engine::Component {
    ENGINE_COMPONENT(SuccessCanvas)
  public:
    engine::Ref<engine::Canvas> thisCanvas;
    engine::Ref<engine::ParticleEffect> celebrationParticle;
    // Shows finalCoins when the screen opens; optional.
    engine::Ref<engine::Text> countAdding;
    // The button that leads on; MoveToNextLevel disables it.
    engine::Ref<engine::Button> originalBtn;
    // The coins of this win: UiManager::AwardCoins adds to it (it is never reset in a scene),
    // AwardCoinsAtPool replaces it.
    int finalCoins = 0;
    engine::Ref<engine::GameObject> pivotForCoins;

    void OnEnable() override;
    // Reloads the scene a moment later; a second press queues no second reload.
    void MoveToNextLevel();
};
