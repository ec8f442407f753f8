/*
 * Forwards messages to the engine's log, plain or wrapped in a colour tag. The colour methods
 * share one helper that writes at info level, so a red line is not logged as an error. Tagged only
 * builds its line and leaves the logging to the caller.
 */
#include "Util/DebugLog.h"

#include "Engine/Core/Log.h"

namespace {
void Colour(std::string_view name, std::string_view text) {
    std::string line = "<color=";
    line.append(name).append(">").append(text).append(DebugLog::End);
    engine::Log::Info(line);
}
}  // namespace

void DebugLog::Log(std::string_view text) {
    engine::Log::Info(text);
}
void DebugLog::LogWarning(std::string_view text) {
    engine::Log::Warning(text);
}
void DebugLog::LogError(std::string_view text) {
    engine::Log::Error(text);
}

void DebugLog::Red(std::string_view text) {
    Colour("red", text);
}
void DebugLog::Yellow(std::string_view text) {
    Colour("yellow", text);
}
void DebugLog::Green(std::string_view text) {
    Colour("green", text);
}
void DebugLog::Blue(std::string_view text) {
    Colour("blue", text);
}
void DebugLog::Orange(std::string_view text) {
    Colour("orange", text);
}
void DebugLog::Purple(std::string_view text) {
    Colour("purple", text);
}
void DebugLog::Black(std::string_view text) {
    Colour("black", text);
}
void DebugLog::Grey(std::string_view text) {
    Colour("grey", text);
}

// The prefix must be a whole opening tag, such as HttpRequest, because only the closing tag is
// added here.
std::string DebugLog::Tagged(std::string_view prefix, std::string_view text) {
    std::string line(prefix);
    line.append(text).append(End);
    return line;
}
