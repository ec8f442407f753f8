#pragma once

#include <cstdint>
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

// What the system tells a window about itself, as tests and scripts can also send it.
enum class WindowEvent { FocusLost, FocusGained, Minimised, Restored, Hidden, Shown, Exposed };

// The keys of a desktop form that are not text: they go to the UI's topmost panel.
enum class WindowKey { Tab, ShiftTab, Enter, Escape };

struct WindowOptions {
    std::string title = "Coin Stack";
    int width = 540;
    int height = 960;
    bool resizable = true;
};

// The desktop front end: a window showing the engine's scene, scaled to fit whatever size the
// window is given, and the mouse standing in for a finger. It draws in the engine's draw step,
// however the frames are driven, but only when the picture changed (or the system asks for it
// again), and nothing while it is minimised or hidden. Focus, minimise and restore reach the
// game as the platform's focus change (OnApplicationFocus and OnApplicationPause).
class Window {
  public:
    using TextHandler = std::function<void(const std::string&)>;
    using BackspaceHandler = std::function<void()>;
    using KeyHandler = std::function<void(WindowKey)>;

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
    // Draws nothing until ready says so (or maxSeconds of real time passed, so a scene that
    // never gets ready is still seen): a half-built first picture would show what is not so.
    void HoldDrawingUntil(std::function<bool()> ready, double maxSeconds = 1.0);

    // Where Tab, Enter and Escape go, and the clipboard's text on Ctrl+V.
    void OnKeys(KeyHandler keys, TextHandler paste);

    // Handles the events waiting: the mouse becomes pointer events in the engine's input,
    // keyboard text goes to the handlers. False once the window was closed.
    bool PumpEvents();
    // Events, then perFrame, then one engine frame, at the engine's target frame rate (60 when
    // none is set) until the window closes or Close is called; between frames it sleeps.
    void Run(const std::function<void()>& perFrame = {});
    void Close() { open_ = false; }

    // The scene drawn as the window shows it now, at the window's own pixel size.
    std::optional<Picture> Capture();
    // How many pictures the window has put on screen.
    uint64_t PicturesShown() const { return picturesShown_; }
    // Minimised or hidden: nothing is drawn.
    bool IsMinimised() const { return minimised_; }

    // Synthetic input put in the window's event queue as the system would, coordinates in
    // window pixels from the top left: scripts and tests drive the window this way.
    void SimulateMouse(bool pressed, int x, int y);
    void SimulateMouseMove(int x, int y);
    void SimulateText(const std::string& text);
    void SimulateBackspace();
    void SimulateKey(WindowKey key);
    // Puts text on the system clipboard and presses Ctrl+V.
    void SimulatePaste(const std::string& clipboardText);
    void SimulateClose();
    void SimulateWindowEvent(WindowEvent windowEvent);

  private:
    bool Create(const WindowOptions& options);
    void Handle(const SDL_Event& event);
    void HandleWindowEvent(uint8_t windowEvent);
    void HandleMouse(PointerPhase phase, int x, int y);
    void HandleKey(int sym, uint16_t mod);
    void SetFocus(bool focused);
    void DrawFrame();
    uint64_t Fingerprint();
    void DrawScene();
    void ShowOffscreen();
    void SleepUntilNextFrame(uint64_t& deadline) const;

    struct Parts;
    uint32_t WindowId() const;

    Engine& engine_;
    bool videoStarted_ = false;
    bool open_ = false;
    bool pressed_ = false;
    bool minimised_ = false;
    // The system lost what the window showed (exposed, resized): draw even if nothing moved.
    bool redrawWanted_ = true;
    std::optional<uint64_t> shownFingerprint_;
    uint64_t picturesShown_ = 0;
    std::unique_ptr<Parts> parts_;
    Engine::HookId drawHook_ = 0;
    TextHandler typed_;
    BackspaceHandler backspace_;
    KeyHandler keys_;
    TextHandler paste_;
    std::function<bool()> drawReady_;
    uint64_t holdUntil_ = 0;
};

}  // namespace engine
