/*
 * Turns window input into script lines, one command to a line. Each input method formats its
 * command and hands it to Line, while Frame only adds to a counter; Line writes the counted frames
 * ahead of the next command, so the script keeps the order of play. After Finish further input is
 * ignored. The stream is held by reference and has to outlive the recorder.
 */
#include "App/SessionRecorder.h"

#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

#include "Engine/Core/Engine.h"

namespace {

const char* PhaseName(engine::PointerPhase phase) {
    switch (phase) {
        case engine::PointerPhase::Began:
            return "down";
        case engine::PointerPhase::Moved:
        case engine::PointerPhase::Stationary:
            return "move";
        case engine::PointerPhase::Ended:
            return "up";
        case engine::PointerPhase::Canceled:
            return "cancel";
    }
    return "cancel";
}

// Enough digits that the replay presses the very pixel (positions are pixel centres).
std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

// Text as a JSON string: any character survives the line, and a "#" (which would start a
// comment after a space) is written as its escape.
std::string Quoted(const std::string& text) {
    // Bytes that are not valid UTF-8 are replaced; the library's default handler would throw.
    const std::string json =
        nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string quoted;
    // Done on the finished JSON, since a backslash put in before the dump would itself be escaped.
    for (char c : json)
        quoted += c == '#' ? std::string("\\u0023") : std::string(1, c);
    return quoted;
}

}  // namespace

SessionRecorder::SessionRecorder(std::ostream& out, uint64_t seed) : out_(out) {
    out_ << "# coinstack session: replay with coinstack --headless --seed " << seed
         << " --data-dir NEW_FOLDER --script THIS_FILE\n"
         << "# recorded in the window on a fresh data folder is replayed exactly; frames are of "
            "1/60 s\n";
    out_.flush();
}

void SessionRecorder::Attach(engine::Engine& engine) {
    engine.AddFocusHook([this](bool focused) { Focus(focused); });
}

void SessionRecorder::BeforeFrame(engine::Input& input) {
    for (const engine::PointerEvent& event : input.TakeQueued()) {
        Pointer(event);
        input.Push(event);
    }
    Frame();
}

void SessionRecorder::Line(const std::string& line) {
    if (finished_)
        return;
    // Three frames and then a key give "frames 3" and the key's line; exchange sets the counter
    // back to zero in the same step.
    if (pendingFrames_ > 0)
        out_ << "frames " << std::exchange(pendingFrames_, 0) << '\n';
    out_ << line << '\n';
    out_.flush();
}

void SessionRecorder::Pointer(const engine::PointerEvent& event) {
    Line(std::string("pointer ") + PhaseName(event.phase) + " " + Number(event.position.x) + " " +
         Number(event.position.y));
}

void SessionRecorder::Text(const std::string& text) {
    Line("text " + Quoted(text));
}

void SessionRecorder::Paste(const std::string& text) {
    Line("paste " + Quoted(text));
}

void SessionRecorder::Key(std::string_view name) {
    Line("key " + std::string(name));
}

void SessionRecorder::Focus(bool focused) {
    Line(std::string("foreground ") + (focused ? "on" : "off"));
}

void SessionRecorder::Frame() {
    if (!finished_)
        ++pendingFrames_;
}

void SessionRecorder::Finish() {
    // Line also writes the frames still counted, and it must run before finished_ is set, after
    // which it writes nothing.
    Line("dump");
    finished_ = true;
}
