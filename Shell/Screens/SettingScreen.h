#pragma once

#include "Engine/Core/Component.h"
#include "Engine/UI/UiEvent.h"

// The settings screen: sound and vibration switches; the board pauses while it is open.
class SettingScreen : public engine::Component {
    ENGINE_COMPONENT(SettingScreen)
  public:
    // Called with the switch's state when the screen opens and after each toggle, so the
    // scene's icons follow it.
    engine::UiEvent<> soundOn;
    engine::UiEvent<> soundOff;
    engine::UiEvent<> hapticOn;
    engine::UiEvent<> hapticOff;

    // Opening the screen pauses the board.
    void OnEnable() override;
    void OnMusicButtonPressed();
    void OnVibrateButtonPressed();
    // The play button: its click sound, and the board resumes.
    void PlayBtnClick();
};
