/*
 * Declares the scene component behind the vibration strengths, reached through a static pointer
 * that stays null until an instance registers itself in Awake.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/Component.h"

// Maps the named vibration strengths to device calls.
class VibrationController : public engine::Component {
    ENGINE_COMPONENT(VibrationController)
  public:
    static inline VibrationController* instance = nullptr;
    void Awake() override;
    void OnDestroy() override;
    void VeryLightVibrate();
    void LightVibrate();
    void MediumVibrate();
    void CustomVibrate(int64_t milliseconds);
    void TapCancelVibrate();
};
