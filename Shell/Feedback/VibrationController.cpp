#include "Shell/Feedback/VibrationController.h"

#include "Shell/Feedback/Vibration.h"

void VibrationController::Awake() {
    if (!instance)
        instance = this;
}

void VibrationController::OnDestroy() {
    if (instance == this)
        instance = nullptr;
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
