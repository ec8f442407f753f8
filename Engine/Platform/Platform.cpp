#include "Engine/Platform/Platform.h"

#include "Engine/Core/Engine.h"

namespace engine {

Platform& Platform::Current() {
    return Engine::Current().GetService<Platform>();
}

void Platform::SetFocus(bool focused) {
    if (focused_ == focused)
        return;
    focused_ = focused;
    engine_.BroadcastFocus(focused);
}

AndroidBridge& AndroidBridge::Current() {
    return Engine::Current().GetService<AndroidBridge>();
}

void AndroidBridge::Vibrate(long milliseconds) {
    calls_.push_back("vibrate " + std::to_string(milliseconds));
}

void AndroidBridge::VibratePattern(const std::vector<long>& pattern, int repeat) {
    std::string call = "vibratePattern";
    for (long step : pattern)
        call += " " + std::to_string(step);
    calls_.push_back(call + " repeat " + std::to_string(repeat));
}

void AndroidBridge::Cancel() {
    calls_.push_back("cancel");
}

bool AndroidBridge::CheckPermission(const std::string& permission) {
    calls_.push_back("checkPermission " + permission);
    return permissionsGranted;
}

void AndroidBridge::RequestPermission(const std::string& permission) {
    calls_.push_back("requestPermission " + permission);
}

}  // namespace engine
