/*
 * Passes the sound and vibration settings on to the screen's listeners as on/off events, and holds
 * gamePause from opening until the play button is clicked. Each button handler reads the setting
 * again after the toggle, so the event matches the real state even when there is no AudioManager
 * to change it.
 */
#include "Shell/Screens/SettingScreen.h"

#include "Shell/Feedback/AudioManager.h"
#include "Shell/Screens/UiManager.h"

namespace {
void Announce(bool on, engine::UiEvent<>& whenOn, engine::UiEvent<>& whenOff) {
    (on ? whenOn : whenOff).Invoke();
}
}  // namespace

void SettingScreen::OnEnable() {
    Announce(AudioManager::IsVibrateOn(), hapticOn, hapticOff);
    Announce(AudioManager::IsSoundOn(), soundOn, soundOff);
    if (UiManager::Instance)
        UiManager::Instance->gamePause = true;
}

void SettingScreen::OnMusicButtonPressed() {
    if (AudioManager::Instance)
        AudioManager::Instance->SetMusicOnOff();
    Announce(AudioManager::IsSoundOn(), soundOn, soundOff);
}

void SettingScreen::OnVibrateButtonPressed() {
    if (AudioManager::Instance)
        AudioManager::Instance->SetVibrateOnOff();
    Announce(AudioManager::IsVibrateOn(), hapticOn, hapticOff);
}

void SettingScreen::PlayBtnClick() {
    if (AudioManager::Instance)
        AudioManager::Instance->OnButtonClick();
    if (UiManager::Instance)
        UiManager::Instance->gamePause = false;
}
