/*
 * Plays the shared sounds and passes vibration requests on, each behind the player's switch for
 * it. OnEnable reads both switches from Settings and applies the sound one to the sources; a
 * toggle flips the field, stores it and, for sound, applies it again. Vibrations go through
 * MakeVibrate, which asks the switch, to the small methods at the end, which do not, and from
 * there to the VibrationController in the scene.
 */
#include "Shell/Feedback/AudioManager.h"

#include <stdexcept>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Shell/Feedback/VibrationController.h"
#include "Util/StaticInstance.h"

using engine::Settings;

namespace {

// Logs on every call that finds no controller and then returns null, so callers test the result
// and the vibration is dropped.
VibrationController* Controller() {
    if (!VibrationController::instance)
        engine::Log::Warning("AudioManager: no VibrationController in the scene");
    return VibrationController::instance;
}

void EnableSource(const engine::Ref<engine::AudioSource>& source, bool on) {
    if (source)
        source->SetEnabled(on);
}

}  // namespace

void AudioManager::Awake() {
    RegisterInstance(Instance, this, DuplicateRule::KeepFirst);
}

void AudioManager::OnEnable() {
    // The stored value is inverted: 0, also the default for a key never written, means on, so a
    // first start has sound and vibration.
    isSoundEnabled = Settings::GetInt(std::string(soundKey), 0) == 0;
    isVibrateEnabled = Settings::GetInt(std::string(vibrateKey), 0) == 0;
    SetGameMusicOnStart();
}

void AudioManager::OnDestroy() {
    ClearInstance(Instance, this);
}

bool AudioManager::IsSoundOn() {
    return Instance && Instance->isSoundEnabled;
}

bool AudioManager::IsVibrateOn() {
    return Instance && Instance->isVibrateEnabled;
}

void AudioManager::SetMusicOnOff() {
    const bool before = isSoundEnabled;
    isSoundEnabled = !before;
    // Switching off from on stores 1, which OnEnable later reads as off; storing the new state
    // instead would reverse the player's choice on the next start.
    Settings::SetInt(std::string(soundKey), before ? 1 : 0);
    SetGameMusicOnStart();
}

void AudioManager::SetVibrateOnOff() {
    const bool before = isVibrateEnabled;
    isVibrateEnabled = !before;
    Settings::SetInt(std::string(vibrateKey), before ? 1 : 0);
}

void AudioManager::SetGameMusicOnStart() {
    // A scene that leaves a source out only loses that sound, so missing ones are skipped.
    for (auto* source : {&audioSourceSfx, &btnClick, &lvlFail, &lvlComplete, &upgradeBtSource})
        EnableSource(*source, isSoundEnabled);
    for (auto& source : coinSource)
        EnableSource(source, isSoundEnabled);
}

void AudioManager::OnButtonClick() {
    if (!isSoundEnabled || !btnClick || !btnClick->enabled())
        return;
    btnClick->Play();
    if (isVibrateEnabled)
        LowVibrate();
}

void AudioManager::PlayMusic() {
    if (isSoundEnabled && audioSourceSfx && audioSourceSfx->enabled())
        audioSourceSfx->Play();
}

void AudioManager::StopMusic() {
    if (isSoundEnabled && audioSourceSfx)
        audioSourceSfx->Stop();
}

void AudioManager::PlayTrivialSounds(engine::AudioSource* audioSource) {
    if (isSoundEnabled && audioSource)
        audioSource->Play();
}

void AudioManager::MakeVibrate(VibrationType vibe, int64_t value) {
    if (!isVibrateEnabled)
        return;
    // The switch was asked first, so an undefined type throws only while vibration is on.
    switch (vibe) {
        case VibrationType::Light:
            LightVibrate();
            return;
        case VibrationType::Low:
            LowVibrate();
            return;
        case VibrationType::Medium:
            MediumVibrate();
            return;
        case VibrationType::Custom:
            CustomizedVibrate(value);
            return;
    }
    throw std::out_of_range("vibe");
}

void AudioManager::LightVibrate() {
    // Names shift by one step between the two classes: Light here is the controller's VeryLight,
    // the 400 ms default, while Low is its Light, 15 ms. Light is therefore the longer of the two.
    if (auto* c = Controller())
        c->VeryLightVibrate();
}

void AudioManager::LowVibrate() {
    if (auto* c = Controller())
        c->LightVibrate();
}

void AudioManager::MediumVibrate() {
    if (auto* c = Controller())
        c->MediumVibrate();
}

void AudioManager::CustomizedVibrate(int64_t millisecond) {
    if (auto* c = Controller())
        c->CustomVibrate(millisecond);
}
