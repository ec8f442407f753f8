#pragma once

#include <cstdint>

#include "Engine/Core/Component.h"

// Maps the named vibration strengths to device calls.
class VibrationController : public engine::Component {
    ENGINE_COMPONENT(VibrationController)
  public:
    // The first controller to wake keeps it; AudioManager's vibrations need one in the scene.
    static inline VibrationController* instance = nullptr;
    void Awake() override;
    void OnDestroy() override;
    // The default handheld vibration, 15 ms, 25 ms, or the given length.
    void VeryLightVibrate();
    void LightVibrate();
    void MediumVibrate();
    void CustomVibrate(int64_t milliseconds);
    // Stops a running vibration.
    void TapCancelVibrate();
};
