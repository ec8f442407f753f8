#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Render/Picture.h"

union SDL_Event;

namespace engine {

// True when a desktop session is there to show a window: DISPLAY or WAYLAND_DISPLAY is set and
// SDL's video starts.
bool DisplayAvailable();

struct WindowOptions {
    std::string title = "Coin Stack";
    int width = 540;
    int height = 960;
    bool resizable = true;
};

// The desktop front end: a window showing the engine's scene, scaled to fit whatever size the
// window is given, and the mouse standing in for a finger. It draws in the engine's draw step,
// so every engine frame shows, however the frames are driven.
class Window {
  public:
    using TextHandler = std::function<void(const std::string&)>;
    using BackspaceHandler = std::function<void()>;

    // Check IsOpen(): without a display or a renderer the window stays closed (logged).
    explicit Window(Engine& engine, WindowOptions options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool IsOpen() const { return open_; }
    // Which SDL renderer draws ("software", "opengl" ...).
    std::string RendererName() const;

    // Where keyboard text and backspace go (the UI's focused input field).
    void OnKeyboard(TextHandler typed, BackspaceHandler backspace);

    // Handles the events waiting: the mouse becomes pointer events in the engine's input,
    // keyboard text goes to the handlers. False once the window was closed.
    bool PumpEvents();
    // Events, then perFrame, then one engine frame, at the engine's target frame rate (60 by
    // default) until the window closes or Close is called.
    void Run(const std::function<void()>& perFrame = {});
    void Close() { open_ = false; }

    // The scene drawn as the window shows it now, at the window's own pixel size.
    std::optional<Picture> Capture();

    // Synthetic input put in the window's event queue as the system would, coordinates in
    // window pixels from the top left: scripts and tests drive the window this way.
    void SimulateMouse(bool pressed, int x, int y);
    void SimulateMouseMove(int x, int y);
    void SimulateText(const std::string& text);
    void SimulateBackspace();
    void SimulateClose();

  private:
    bool Create(const WindowOptions& options);
    void Handle(const SDL_Event& event);
    void HandleMouse(PointerPhase phase, int x, int y);
    void DrawFrame();
    void DrawScene();
    void ShowOffscreen();
    void WaitForNextFrame(uint64_t frameStart) const;

    struct Parts;
    uint32_t WindowId() const;

    Engine& engine_;
    bool videoStarted_ = false;
    bool open_ = false;
    bool pressed_ = false;
    std::unique_ptr<Parts> parts_;
    Engine::HookId drawHook_ = 0;
    TextHandler typed_;
    BackspaceHandler backspace_;
};

}  // namespace engine
