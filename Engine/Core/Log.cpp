/*
 * Sends each message to the newest live capture and to standard error, under one mutex that also
 * guards the echo switch and the captured lines. Info, Warning and Error only choose the level for
 * Write. Write records the message with its tags intact, then passes it through Render, which asks
 * AnsiFor for the escape of each opening tag. Captures form a stack linked through previous_.
 */
#include "Engine/Core/Log.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {

std::mutex logMutex;
Log::Capture* activeCapture = nullptr;
bool echoEnabled = true;

std::string AnsiFor(std::string colour) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char can
    // hold.
    for (auto& c : colour)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The names the game's log families use, and the usual terminal ones.
    static const std::map<std::string, std::string> named = {
        {"red", "\x1b[31m"},   {"green", "\x1b[32m"},        {"yellow", "\x1b[33m"},
        {"blue", "\x1b[34m"},  {"magenta", "\x1b[35m"},      {"cyan", "\x1b[36m"},
        {"white", "\x1b[37m"}, {"black", "\x1b[30m"},        {"grey", "\x1b[90m"},
        {"gray", "\x1b[90m"},  {"orange", "\x1b[38;5;208m"}, {"purple", "\x1b[38;5;129m"},
    };
    if (auto it = named.find(colour); it != named.end())
        return it->second;
    // Reads #rrggbb as three hex pairs at offsets 1, 3 and 5: #ff8000 gives 255, 128 and 0.
    if (colour.size() == 7 && colour[0] == '#') {
        int rgb[3];
        for (int i = 0; i < 3; ++i) {
            const char* from = colour.data() + 1 + 2 * i;
            auto [end, ec] = std::from_chars(from, from + 2, rgb[i], 16);
            // from_chars is content with a single digit, so a pair such as "fz" is turned down
            // only by the check on end.
            if (ec != std::errc() || end != from + 2)
                return "";
        }
        return "\x1b[38;2;" + std::to_string(rgb[0]) + ";" + std::to_string(rgb[1]) + ";" +
               std::to_string(rgb[2]) + "m";
    }
    // An unknown colour yields no escape, so its tag disappears and the text keeps the colour it
    // had.
    return "";
}

}  // namespace

std::string Log::Render(std::string_view message, bool terminal) {
    if (!terminal)
        return std::string(message);
    constexpr std::string_view open = "<color=", close = "</color>";
    std::string out;
    size_t at = 0;
    while (at < message.size()) {
        // Closing resets the terminal completely; it does not return to the colour of an enclosing
        // tag.
        if (message.substr(at, close.size()) == close) {
            out += "\x1b[0m";
            at += close.size();
            continue;
        }
        if (message.substr(at, open.size()) == open) {
            const size_t end = message.find('>', at + open.size());
            // An opening tag that lacks its '>' is not a tag: it falls through and is copied as
            // ordinary text.
            if (end != std::string_view::npos) {
                out +=
                    AnsiFor(std::string(message.substr(at + open.size(), end - at - open.size())));
                at = end + 1;
                continue;
            }
        }
        out += message[at++];
    }
    return out;
}

void Log::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(logMutex);
    if (activeCapture)
        activeCapture->lines_.push_back({level, std::string(message)});
    // Only the echo ends here. The capture already has its line, so silenced output can still be
    // read back.
    if (!echoEnabled)
        return;
    const bool terminal = isatty(fileno(stderr));
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    std::string line = prefix + Render(message, terminal) + "\n";
    std::fputs(line.c_str(), stderr);
}

void Log::Info(std::string_view message) {
    Write(LogLevel::Normal, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Log::SetEcho(bool echo) {
    std::lock_guard lock(logMutex);
    echoEnabled = echo;
}

Log::Capture::Capture() {
    std::lock_guard lock(logMutex);
    // Captures must be destroyed in reverse order of creation, or the destructor would put back a
    // pointer to one that is gone.
    previous_ = activeCapture;
    activeCapture = this;
}

Log::Capture::~Capture() {
    std::lock_guard lock(logMutex);
    activeCapture = previous_;
}

std::vector<Log::Line> Log::Capture::Lines() const {
    std::lock_guard lock(logMutex);
    return lines_;
}

void Log::Capture::Clear() {
    std::lock_guard lock(logMutex);
    lines_.clear();
}

// Takes no lock itself: Lines locks and returns a copy to search. Holding logMutex here as well
// would lock a non-recursive mutex twice.
bool Log::Capture::Contains(std::string_view fragment) const {
    for (const auto& line : Lines())
        if (line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

bool Log::Capture::Contains(LogLevel level, std::string_view fragment) const {
    for (const auto& line : Lines())
        if (line.level == level && line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

}  // namespace engine
