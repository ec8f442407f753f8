/*
 * Holds the coin result of a level and the widgets that present it; UiManager fills in the amount
 * and OnEnable prints it.
 */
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
    engine::Ref<engine::Text> countAdding;
    engine::Ref<engine::Button> originalBtn;
    // UiManager::AwardCoins adds to this value, while AwardCoinsAtPool replaces it.
    int finalCoins = 0;
    engine::Ref<engine::GameObject> pivotForCoins;

    void OnEnable() override;
    void MoveToNextLevel();
};
