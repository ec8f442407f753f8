#pragma once

#include "Engine/Core/Component.h"
#include "Engine/UI/UiEvent.h"

// The settings screen: sound and vibration switches; the board pauses while it is open.
class SettingScreen : public engine::Component {
    ENGINE_COMPONENT(SettingScreen)
  public:
    engine::UiEvent<> soundOn;
    engine::UiEvent<> soundOff;
    engine::UiEvent<> hapticOn;
    engine::UiEvent<> hapticOff;

    void OnEnable() override;
    void OnMusicButtonPressed();
    void OnVibrateButtonPressed();
    void PlayBtnClick();
};
