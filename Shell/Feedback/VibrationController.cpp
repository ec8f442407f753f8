/*
 * Forwards each named strength to one static Vibration call, without asking the player's vibration
 * switch; AudioManager does that before it reaches the controller through the instance pointer
 * registered in Awake.
 */
#include "Shell/Feedback/VibrationController.h"

#include "Shell/Feedback/Vibration.h"
#include "Util/StaticInstance.h"

void VibrationController::Awake() {
    RegisterInstance(instance, this, DuplicateRule::KeepFirst);
}

void VibrationController::OnDestroy() {
    ClearInstance(instance, this);
}

void VibrationController::VeryLightVibrate() {
    Vibration::Vibrate();
}

void VibrationController::LightVibrate() {
    Vibration::VibratePop();
}

void VibrationController::MediumVibrate() {
    Vibration::VibratePeek();
}

void VibrationController::CustomVibrate(int64_t milliseconds) {
    Vibration::Vibrate(milliseconds);
}

void VibrationController::TapCancelVibrate() {
    Vibration::Cancel();
}
