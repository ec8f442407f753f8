#pragma once

#include <string_view>
#include <utility>

#include "Engine/Core/Log.h"

namespace engine {

// Logs the exception being handled, a std::exception or any other thrown value, as
// "<what> threw: <message>". Only meaningful inside a catch block.
void LogCurrentException(std::string_view what, LogLevel level = LogLevel::Error);

// The one way the engine calls code it does not own (frame hooks, component callbacks, routine
// conditions, tween and UI callbacks, HTTP completions): whatever the call throws is logged and
// the caller goes on, as the phone's engine does. False when the call threw.
template <class Call>
bool GuardedCall(std::string_view what, Call&& call, LogLevel level = LogLevel::Error) {
    try {
        std::forward<Call>(call)();
        return true;
    } catch (...) {
        LogCurrentException(what, level);
        return false;
    }
}

}  // namespace engine
