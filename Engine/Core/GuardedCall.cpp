/*
 * Rethrows the exception being handled to learn its type, then logs its message, or a fixed text
 * if it is no std::exception.
 */
#include "Engine/Core/GuardedCall.h"

#include <exception>
#include <string>

namespace engine {

void LogCurrentException(std::string_view what, LogLevel level) {
    try {
        // With no exception being handled, a bare throw ends the program through std::terminate.
        throw;
    } catch (const std::exception& e) {
        Log::Write(level, std::string(what) + " threw: " + e.what());
    } catch (...) {
        Log::Write(level, std::string(what) + " threw a non-standard exception");
    }
}

}  // namespace engine
