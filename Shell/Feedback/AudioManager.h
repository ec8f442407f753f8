#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Shell/Feedback/VibrationType.h"
#include "Util/StoredKeys.h"

// Owns the shared sound sources and the two player switches (sound, vibration). The stored keys
// hold 1 while their feature is OFF: they keep the value the switch had before its last toggle,
// and installed games rely on that reading.
class AudioManager : public engine::Component {
    ENGINE_COMPONENT(AudioManager)
  public:
    // The first manager to wake keeps it: it already plays and has read the switches.
    static inline AudioManager* Instance = nullptr;
    static constexpr std::string_view soundKey = StoredKeys::IsSoundOn;
    static constexpr std::string_view vibrateKey = StoredKeys::IsVibrateOn;

    // The switches, read again from the store every time the manager is enabled.
    bool isSoundEnabled = true;
    bool isVibrateEnabled = true;
    // The music and ambience source, then one source per sound of the game.
    engine::Ref<engine::AudioSource> audioSourceSfx;
    engine::Ref<engine::AudioSource> btnClick;
    engine::Ref<engine::AudioSource> lvlFail;
    engine::Ref<engine::AudioSource> lvlComplete;
    engine::Ref<engine::AudioSource> upgradeBtSource;
    std::vector<engine::Ref<engine::AudioSource>> coinSource;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Both read false when no manager is in the scene.
    static bool IsSoundOn();
    static bool IsVibrateOn();
    // Each toggle stores the value the switch had before it (so 1 when switching off).
    void SetMusicOnOff();
    void SetVibrateOnOff();
    // Enables every source with sound on and disables them all with it off: the one place
    // that does, so a disabled source stays silent whoever asks it to play.
    void SetGameMusicOnStart();
    // The click, and with vibration on a low vibration after it; with sound off, neither.
    void OnButtonClick();
    void PlayMusic();
    void StopMusic();
    void PlayTrivialSounds(engine::AudioSource* audioSource);
    // Nothing with vibration off. Throws std::out_of_range naming "vibe" for an undefined type.
    void MakeVibrate(VibrationType vibe, int64_t value);
    // The vibrations themselves, without asking the switch: their callers do.
    void LightVibrate();
    void LowVibrate();
    void MediumVibrate();
    void CustomizedVibrate(int64_t millisecond);
};
