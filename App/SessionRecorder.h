#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "Engine/Core/Input.h"

namespace engine {
class Engine;
class Window;
}  // namespace engine

// Writes what the player does in the window as a headless script, so that
// `coinstack --headless --seed N --script FILE` plays the same game: a bug met in the window
// becomes a script anyone can replay. Each frame's input is written before the frame that
// handles it, and the frames between are counted, so the replay needs a window that ran its
// game clock in whole frames of 1/60 s, as the headless runner does.
class SessionRecorder {
  public:
    // Writes the header: the seed to replay with, in the first comment.
    SessionRecorder(std::ostream& out, uint64_t seed);
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Hears the game's focus changes from now on.
    void Attach(engine::Engine& engine);
    // Just before a frame: writes the pointer events queued for it (leaving them queued) and
    // counts the frame.
    void BeforeFrame(engine::Input& input);

    // A pointer event queued for the coming frame (screen pixels, bottom-left origin).
    void Pointer(const engine::PointerEvent& event);
    // Keyboard input handed to the game at once (before the coming frame).
    void Text(const std::string& text);
    void Paste(const std::string& text);
    // backspace, tab, shift-tab, enter, escape.
    void Key(std::string_view name);
    void Focus(bool focused);
    // One frame ran.
    void Frame();
    // Writes the frames not written yet and a closing dump.
    void Finish();

  private:
    void Line(const std::string& line);

    std::ostream& out_;
    long long pendingFrames_ = 0;
    bool finished_ = false;
};

// The window's keyboard as the game takes it: text and backspace to a web view with the focus,
// else to the UI's focused field; Tab, Enter and Escape to the topmost panel; Ctrl+V pasted.
// With a recorder, each is written as it is handed on.
void WireKeyboard(engine::Window& window, engine::Engine& engine, SessionRecorder* recorder);
