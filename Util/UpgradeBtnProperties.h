#pragma once

#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/ParticleEffect.h"

// The view of an upgrade button: its labels, its state picture and its burst.
class UpgradeBtnProperties : public engine::Component {
    ENGINE_COMPONENT(UpgradeBtnProperties)
  public:
    engine::Ref<engine::Image> imgBtn;
    engine::Ref<engine::Button> btn;
    engine::Ref<engine::Text> levelTxt;
    engine::Ref<engine::Text> coinTxt;
    std::vector<std::string> stateSprites;
    engine::Ref<engine::GameObject> coinParentObject;
    engine::Ref<engine::ParticleEffect> myBtnParticle;

    void SetLevelTxtValue(const std::string& value);
    void SetCoinTxtValue(const std::string& value);
    void PlayMyParticles();
    // A state without a picture keeps the current one.
    void SetStateCoinValue(int state);
};
