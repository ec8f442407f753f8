#pragma once

#include <vector>

#include "Engine/Core/Input.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/UiEvent.h"

namespace engine {

class Engine;
class GameObject;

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

  private:
    Engine& engine_;
    Ref<GameObject> pressed_;
    Ref<GameObject> selected_;
    Vector2 lastPointer_;
};

}  // namespace engine
