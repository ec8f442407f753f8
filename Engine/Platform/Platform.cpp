/*
 * Finds the platform services through the current Engine, passes focus changes on to it, and keeps
 * a bounded log of the native calls the game makes. The AndroidBridge calls go through Record,
 * which holds the size limit, and TakeCalls empties the log.
 */
#include "Engine/Platform/Platform.h"

#include <iterator>
#include <utility>

#include "Engine/Core/Engine.h"

namespace engine {

Platform& Platform::Current() {
    return Engine::Current().GetService<Platform>();
}

void Platform::SetFocus(bool focused) {
    if (focused_ == focused)
        return;
    // Stored before the broadcast, so a listener that asks hasFocus() gets the new value.
    focused_ = focused;
    engine_.BroadcastFocus(focused);
}

AndroidBridge& AndroidBridge::Current() {
    return Engine::Current().GetService<AndroidBridge>();
}

void AndroidBridge::Record(std::string call) {
    // Making room before the push keeps the log at kKeptCalls entries at most.
    if (calls_.size() == kKeptCalls) {
        calls_.pop_front();
        ++dropped_;
    }
    calls_.push_back(std::move(call));
}

std::vector<std::string> AndroidBridge::TakeCalls() {
    std::vector<std::string> taken(std::make_move_iterator(calls_.begin()),
                                   std::make_move_iterator(calls_.end()));
    // Moving the strings out leaves their emptied shells in the deque, so it still needs clearing.
    // dropped_ keeps its total.
    calls_.clear();
    return taken;
}

void AndroidBridge::Vibrate(long milliseconds) {
    Record("vibrate " + std::to_string(milliseconds));
}

void AndroidBridge::VibratePattern(const std::vector<long>& pattern, int repeat) {
    std::string call = "vibratePattern";
    for (long step : pattern)
        call += " " + std::to_string(step);
    Record(call + " repeat " + std::to_string(repeat));
}

void AndroidBridge::Cancel() {
    Record("cancel");
}

bool AndroidBridge::CheckPermission(const std::string& permission) {
    Record("checkPermission " + permission);
    return permissionsGranted;
}

void AndroidBridge::RequestPermission(const std::string& permission) {
    Record("requestPermission " + permission);
}

}  // namespace engine
