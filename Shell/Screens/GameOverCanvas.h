#pragma once

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"

// The level-lost screen.
class GameOverCanvas : public engine::Component {
    ENGINE_COMPONENT(GameOverCanvas)
  public:
    // Shows finalCoins when the screen opens; optional.
    engine::Ref<engine::Text> countAdding;
    // The value shown, copied from finalCoins as the screen opens.
    int valueToAdd = 0;
    int finalCoins = 0;

    void OnEnable() override;
};
