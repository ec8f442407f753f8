/*
 * Declares the coin strip, whose flourish object is shown and later hidden by PlayCoinPart.
 */
#pragma once

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Animator.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"

// The always-visible strip with the coin counter and the coin flourish.
class PersistentCanvas : public engine::Component {
    ENGINE_COMPONENT(PersistentCanvas)
  public:
    engine::Ref<engine::Text> coinTxt;
    engine::Ref<engine::Button> btn;
    engine::Ref<engine::GameObject> partCoin;
    // May be left unwired, in which case Start takes the animator from partCoin.
    engine::Ref<engine::Animator> partCoinParticle;
    // Seconds the flourish stays visible, replaced in Start by the clip's length when that is
    // above zero.
    float animTime = 1;
    engine::Ref<engine::GameObject> getCoinAnim;

    void OnEnable() override;
    void Start() override;
    void PlayCoinPart();
};
