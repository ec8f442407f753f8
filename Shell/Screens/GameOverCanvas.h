/*
 * Declares the level-lost screen, which copies finalCoins into its label when it is enabled.
 */
#pragma once

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"

// The level-lost screen.
class GameOverCanvas : public engine::Component {
    ENGINE_COMPONENT(GameOverCanvas)
  public:
    engine::Ref<engine::Text> countAdding;
    int valueToAdd = 0;
    int finalCoins = 0;

    void OnEnable() override;
};
