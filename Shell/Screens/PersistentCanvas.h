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
    // The counter: the stored balance in plain digits, as of its last refresh.
    engine::Ref<engine::Text> coinTxt;
    // Clicked by UiManager::SetForFirstCall and CheckRetries; what it does is the scene's.
    engine::Ref<engine::Button> btn;
    // The coin flourish, also the template of a merge's coin burst, and its animation player
    // (taken from partCoin at start when unset).
    engine::Ref<engine::GameObject> partCoin;
    // May be left unwired, in which case Start takes the animator from partCoin.
    engine::Ref<engine::Animator> partCoinParticle;
    // Seconds the flourish plays: its clip's length once started.
    float animTime = 1;
    // Template of the "+N" popup of a merge reward.
    engine::Ref<engine::GameObject> getCoinAnim;

    void OnEnable() override;
    void Start() override;
    // Shows and plays the flourish for animTime seconds.
    void PlayCoinPart();
};
