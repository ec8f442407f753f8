#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/Math.h"

namespace engine {

class GameObject;
class Camera;

enum class PointerPhase { Began, Moved, Stationary, Ended, Canceled };

// One touch or mouse event in screen pixels (origin at the bottom left, y up).
struct PointerEvent {
    PointerPhase phase = PointerPhase::Began;
    Vector2 position;
    int fingerId = 0;
    bool fromMouse = true;
};

// Keyboard input from the front end: typed text, or one press of backspace.
struct KeyInput {
    std::string text;
    bool backspace = false;
};

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    PointerPhase phase = PointerPhase::Began;
};

// Pointer state of the current frame, fed by the front end (window or script) and consumed in
// the input step: every event goes to the UI first; a press the UI does not take goes to the
// topmost collider under it.
class Input {
  public:
    void Push(PointerEvent event) { queued_.push_back(event); }

    // The UI system: returns true when it takes the event.
    using UiHandler = std::function<bool(const PointerEvent&)>;
    void SetUiHandler(UiHandler handler) { uiHandler_ = std::move(handler); }

    // Something drawn above the whole scene (a web view on its rectangle) sees every pointer
    // event before the UI and keeps what it takes from the game; keyboard input that it takes
    // never reaches the UI's focused field. Each handler returns true when it takes the input.
    using OverlayPointerHandler = std::function<bool(const PointerEvent&)>;
    using OverlayKeyHandler = std::function<bool(const KeyInput&)>;
    void SetOverlayHandlers(OverlayPointerHandler pointer, OverlayKeyHandler keys) {
        overlayPointer_ = std::move(pointer);
        overlayKeys_ = std::move(keys);
    }
    // Front ends offer keyboard input here first and give the UI only what this leaves.
    bool OfferKeys(const KeyInput& keys) const { return overlayKeys_ && overlayKeys_(keys); }
    // Whether an overlay (a web view) may take keys, so a front end keeps text input running.
    bool OverlayTakesKeys() const { return static_cast<bool>(overlayKeys_); }

    // Screen size in pixels.
    int screenWidth = 540;
    int screenHeight = 960;
    // Whether the device has a touch screen: the desktop front ends have none (the mouse makes
    // the touch there), tests may switch it on for their engine.
    bool touchSupported = false;

    // State for this frame, as game code polls it.
    Vector2 mousePosition() const { return mousePosition_; }
    bool GetMouseButtonDown() const { return down_; }
    bool GetMouseButton() const { return held_; }
    bool GetMouseButtonUp() const { return up_; }
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // True when the pointer is over a UI element that blocks presses.
    bool pointerOverUi = false;

    // Internal, for the engine's input step.
    void BeginFrame();
    std::vector<PointerEvent> TakeQueued() { return std::exchange(queued_, {}); }
    void Note(const PointerEvent& event);
    bool OfferToUi(const PointerEvent& event) const { return uiHandler_ && uiHandler_(event); }
    bool OfferToOverlay(const PointerEvent& event) const {
        return overlayPointer_ && overlayPointer_(event);
    }

  private:
    std::vector<PointerEvent> queued_;
    UiHandler uiHandler_;
    OverlayPointerHandler overlayPointer_;
    OverlayKeyHandler overlayKeys_;
    Vector2 mousePosition_;
    bool down_ = false, held_ = false, up_ = false;
    std::vector<Touch> touches_;
};

}  // namespace engine
