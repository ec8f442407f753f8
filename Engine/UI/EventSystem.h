#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/Input.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/ScrollRect.h"
#include "Engine/UI/UiEvent.h"

namespace engine {

class Engine;
class GameObject;
class ModalPanel;
struct Rect;

// Hooks that the scene sets on a UI object (the pointer handlers of an element).
class PointerHooks : public Component {
    ENGINE_COMPONENT(PointerHooks)
  public:
    UiEvent<const PointerEvent&> onPointerDown;
    UiEvent<const PointerEvent&> onPointerUp;
    UiEvent<const PointerEvent&> onPointerClick;
    UiEvent<const PointerEvent&> onDrag;
};

// Routes pointer events to the UI: the topmost raycast-target graphic under the pointer takes a
// press, becomes the pressed object and, on release over it, is clicked (buttons) or selected
// (input fields). It answers whether the pointer is over UI and which object is selected.
class EventSystem {
  public:
    explicit EventSystem(Engine& engine);
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;
    static EventSystem& Current();

    // Takes an event from the engine's input step; true when the UI took it.
    bool Handle(const PointerEvent& event);

    // Every UI object hit at a screen point, topmost first (raycast targets only, active only).
    std::vector<GameObject*> RaycastAll(Vector2 screenPoint) const;
    bool IsPointerOverGameObject() const;
    // The topmost hit carries this tag (e.g. "UiDrag").
    bool IsPointerOverTag(const std::string& tag) const;

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* object);

    // Screen-point click at the centre of a UI object through the same route as a real press
    // and release (a hidden or non-interactable element does nothing). False when nothing took it.
    bool ClickAt(Vector2 screenPoint);

    // Keyboard input for the selected input field, from the window front end or a script.
    // False when no input field has the focus.
    bool TypeText(const std::string& characters);
    bool PressBackspace();
    // Pasted text for the selected field: through its filters, as one change.
    bool Paste(const std::string& text);

    // The keys of a desktop form, for the topmost panel: Tab and Shift+Tab move the focus
    // between its fields (top to bottom), Enter presses its main button, Escape its way out.
    // False when nothing took the key.
    enum class Key { Tab, ShiftTab, Enter, Escape };
    bool PressKey(Key key);
    // The topmost shown panel: higher canvas order, then drawn later.
    ModalPanel* TopmostPanel() const;
    // A panel went away over this rectangle: a press there later in this frame, or in the next
    // one when the panel went after this frame's presses, was aimed at it and is taken here.
    void PanelClosed(const Rect& screenRect);

    // Once a press over a scroll view has moved this far (screen pixels) it is a drag of the
    // view, and its release no longer clicks what it began on.
    static constexpr float kDragThreshold = 10;

  private:
    struct PressState {
        Ref<GameObject> hit;
        Ref<ScrollRect> scroll;
        int finger = 0;
        Vector2 start;
        Vector2 last;
        bool active = false;
        bool dragged = false;
    };

    bool OnBegan(const PointerEvent& event, GameObject* hit);
    bool OnMoved(const PointerEvent& event, GameObject* hit);
    bool OnReleased(const PointerEvent& event, GameObject* hit, bool completed);
    void Click(GameObject& target, const PointerEvent& event);
    void DeselectUnlessWithin(GameObject* hit);
    ScrollRect* ScrollRectFor(GameObject& hit) const;
    void RefreshPointerOverUi();
    bool Shielded(Vector2 point) const;
    bool MoveFocus(ModalPanel& panel, int step);

    struct Shield {
        float left, bottom, right, top;
        uint64_t lastFrame;
    };
    std::vector<Shield> shields_;
    uint64_t inputDoneFrame_ = 0;

    Engine& engine_;
    Ref<GameObject> pressed_;
    Ref<GameObject> selected_;
    Vector2 lastPointer_;
    PressState press_;
    bool hasPointer_ = false;
    uint64_t eventFrame_ = 0;
    uint64_t frameHook_ = 0;
};

}  // namespace engine
