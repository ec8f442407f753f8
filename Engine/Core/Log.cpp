#include "Engine/Core/Log.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <regex>

namespace engine {
namespace {

std::mutex logMutex;
Log::Capture* activeCapture = nullptr;
bool echoEnabled = true;

std::string AnsiFor(std::string colour) {
    for (auto& c : colour)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (colour == "red")
        return "\x1b[31m";
    if (colour == "green")
        return "\x1b[32m";
    if (colour == "yellow")
        return "\x1b[33m";
    if (colour == "blue")
        return "\x1b[34m";
    if (colour == "magenta")
        return "\x1b[35m";
    if (colour == "cyan")
        return "\x1b[36m";
    if (colour == "white")
        return "\x1b[37m";
    if (colour.size() == 7 && colour[0] == '#') {
        auto channel = [&](int at) { return std::stoi(colour.substr(at, 2), nullptr, 16); };
        return "\x1b[38;2;" + std::to_string(channel(1)) + ";" + std::to_string(channel(3)) + ";" +
               std::to_string(channel(5)) + "m";
    }
    return "";
}

}  // namespace

std::string Log::Render(std::string_view message, bool terminal) {
    if (!terminal)
        return std::string(message);
    static const std::regex tag(R"(<color=([#A-Za-z0-9]+)>|</color>)");
    std::string text(message);
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), tag);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        out.append(text, last, static_cast<size_t>(it->position()) - last);
        if ((*it)[1].matched) {
            std::string code = AnsiFor((*it)[1].str());
            out += code;
        } else {
            out += "\x1b[0m";
        }
        last = static_cast<size_t>(it->position() + it->length());
    }
    out.append(text, last);
    return out;
}

void Log::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(logMutex);
    if (activeCapture)
        activeCapture->lines_.push_back({level, std::string(message)});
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
    previous_ = activeCapture;
    activeCapture = this;
}

Log::Capture::~Capture() {
    std::lock_guard lock(logMutex);
    activeCapture = previous_;
}

bool Log::Capture::Contains(std::string_view fragment) const {
    for (const auto& line : lines_)
        if (line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

bool Log::Capture::Contains(LogLevel level, std::string_view fragment) const {
    for (const auto& line : lines_)
        if (line.level == level && line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

}  // namespace engine
