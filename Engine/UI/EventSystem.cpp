#include "Engine/UI/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "Engine/Core/Engine.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/ModalPanel.h"
#include "Engine/UI/UiRaycaster.h"

namespace engine {
namespace {

// The nearest component of a kind on an object or its ancestors; hooks that are switched off
// are passed over so an enabled handler further up still hears the event.
template <class T>
T* Nearest(GameObject* from, bool enabledOnly) {
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent())
        if (auto* found = t->gameObject()->GetComponent<T>();
            found && (!enabledOnly || found->isActiveAndEnabled()))
            return found;
    return nullptr;
}

// The object a press belongs to: the nearest one that handles presses, so that a release over
// another part of the same button (its icon, its label) still completes the click.
GameObject* PressTarget(GameObject& hit) {
    for (Transform* t = &hit.transform(); t; t = t->parent()) {
        GameObject* object = t->gameObject();
        if (object->GetComponent<Button>() || object->GetComponent<InputField>() ||
            object->GetComponent<PointerHooks>())
            return object;
    }
    return &hit;
}

void FireHooks(GameObject* from, UiEvent<const PointerEvent&> PointerHooks::*which,
               const PointerEvent& event) {
    PointerHooks* hooks = Nearest<PointerHooks>(from, true);
    if (!hooks)
        return;
    // A listener may load a scene and free the hooks while their list is being walked.
    auto keep = hooks->weak_from_this().lock();
    (hooks->*which).Invoke(event);
}

// Scripted clicks press with a finger no touch screen reports.
constexpr int kScriptFinger = -1;

float Distance(Vector2 a, Vector2 b) {
    const Vector2 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
    engine_.input().SetUiHandler([this](const PointerEvent& e) { return Handle(e); });
    frameHook_ = engine_.AddFrameHook(FrameStep::Input, [this] { RefreshPointerOverUi(); });
}

EventSystem::~EventSystem() {
    engine_.input().SetUiHandler(nullptr);
    engine_.RemoveFrameHook(frameHook_);
}

EventSystem& EventSystem::Current() {
    return Engine::Current().GetService<EventSystem>();
}

bool EventSystem::Handle(const PointerEvent& event) {
    lastPointer_ = event.position;
    hasPointer_ = true;
    eventFrame_ = engine_.time().frameCount;
    const auto hits = RaycastAll(event.position);
    GameObject* hit = hits.empty() ? nullptr : hits.front();
    // Any event over UI in a frame marks it, so game code polling afterwards leaves it alone.
    if (hit)
        engine_.input().pointerOverUi = true;
    switch (event.phase) {
        case PointerPhase::Began:
            return OnBegan(event, hit);
        case PointerPhase::Moved:
        case PointerPhase::Stationary:
            return OnMoved(event, hit);
        case PointerPhase::Ended:
            return OnReleased(event, hit, true);
        case PointerPhase::Canceled:
            return OnReleased(event, hit, false);
    }
    return false;
}

bool EventSystem::OnBegan(const PointerEvent& event, GameObject* hit) {
    // One press at a time: a second finger over UI is swallowed, elsewhere it reaches the board.
    if (press_.active && event.fingerId != press_.finger)
        return hit != nullptr;
    if (Shielded(event.position))
        return true;
    DeselectUnlessWithin(hit);
    press_ = {};
    pressed_ = nullptr;
    if (!hit)
        return false;
    press_.active = true;
    press_.finger = event.fingerId;
    press_.start = press_.last = event.position;
    press_.hit = hit;
    press_.scroll = ScrollRectFor(*hit);
    pressed_ = PressTarget(*hit);
    FireHooks(hit, &PointerHooks::onPointerDown, event);
    return true;
}

bool EventSystem::OnMoved(const PointerEvent& event, GameObject* hit) {
    if (!press_.active || event.fingerId != press_.finger)
        return hit != nullptr;
    const Vector2 delta = event.position - press_.last;
    press_.last = event.position;
    if (press_.scroll && Distance(event.position, press_.start) > kDragThreshold)
        press_.dragged = true;
    if (event.phase != PointerPhase::Moved)
        return true;
    if (ScrollRect* scroll = press_.scroll.get(); scroll && scroll->isActiveAndEnabled())
        scroll->DragBy(delta);
    GameObject* origin = press_.hit ? press_.hit.get() : pressed_.get();
    FireHooks(origin, &PointerHooks::onDrag, event);
    return true;
}

bool EventSystem::OnReleased(const PointerEvent& event, GameObject* hit, bool completed) {
    if (!press_.active || event.fingerId != press_.finger)
        return hit != nullptr;
    // Cleared first: a click handler may itself click (scripts) or start a new press.
    const PressState press = std::exchange(press_, {});
    const Ref<GameObject> target = std::exchange(pressed_, Ref<GameObject>{});
    GameObject* origin = press.hit ? press.hit.get() : target.get();
    FireHooks(origin, &PointerHooks::onPointerUp, event);
    if (completed && !press.dragged && target && hit &&
        hit->transform().IsChildOf(&target->transform()))
        Click(*target, event);
    return true;
}

void EventSystem::Click(GameObject& target, const PointerEvent& event) {
    auto keep = target.weak_from_this().lock();
    if (Button* button = Nearest<Button>(&target, false))
        button->Click();
    FireHooks(&target, &PointerHooks::onPointerClick, event);
    InputField* field = Nearest<InputField>(&target, false);
    if (field && field->interactable && field->isActiveAndEnabled())
        SetSelectedGameObject(field->gameObject());
}

void EventSystem::DeselectUnlessWithin(GameObject* hit) {
    GameObject* selected = selected_.get();
    if (!selected)
        return;
    if (hit && hit->transform().IsChildOf(&selected->transform()))
        return;
    SetSelectedGameObject(nullptr);
}

ScrollRect* EventSystem::ScrollRectFor(GameObject& hit) const {
    std::vector<ScrollRect*> views;
    for (GameObject* root : engine_.Roots())
        for (ScrollRect* view : root->GetComponentsInChildren<ScrollRect>())
            if (view->isActiveAndEnabled())
                views.push_back(view);
    if (views.empty())
        return nullptr;
    // The nearest view whose own object or whose content holds the pressed element.
    for (Transform* t = &hit.transform(); t; t = t->parent()) {
        for (ScrollRect* view : views)
            if (view->gameObject() == t->gameObject() || view->content.get() == t->gameObject())
                return view;
    }
    return nullptr;
}

std::vector<GameObject*> EventSystem::RaycastAll(Vector2 screenPoint) const {
    return UiRaycaster(screenPoint).Run(engine_);
}

bool EventSystem::IsPointerOverGameObject() const {
    return hasPointer_ && !RaycastAll(lastPointer_).empty();
}

bool EventSystem::IsPointerOverTag(const std::string& tag) const {
    if (!hasPointer_)
        return false;
    const auto hits = RaycastAll(lastPointer_);
    return !hits.empty() && hits.front()->tag == tag;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    if (selected_.get() == object)
        return;
    const Ref<GameObject> previous = selected_;
    // Set before the fields hear of it, so their own calls back here find nothing to do.
    selected_ = object;
    if (previous)
        if (auto* field = previous->GetComponent<InputField>())
            field->Deselect();
    if (object && selected_.get() == object)
        if (auto* field = object->GetComponent<InputField>())
            field->Select();
}

bool EventSystem::ClickAt(Vector2 screenPoint) {
    // A scripted click must not cut short a press the player is holding.
    PressState held = std::exchange(press_, {});
    Ref<GameObject> heldTarget = std::exchange(pressed_, Ref<GameObject>{});
    const bool taken = Handle({PointerPhase::Began, screenPoint, kScriptFinger, true});
    Handle({PointerPhase::Ended, screenPoint, kScriptFinger, true});
    press_ = std::move(held);
    pressed_ = std::move(heldTarget);
    return taken;
}

bool EventSystem::TypeText(const std::string& characters) {
    GameObject* selected = selected_.get();
    InputField* field = selected ? selected->GetComponent<InputField>() : nullptr;
    if (!field || !field->isFocused())
        return false;
    auto keep = field->weak_from_this().lock();
    field->TypeText(characters);
    return true;
}

bool EventSystem::PressBackspace() {
    GameObject* selected = selected_.get();
    InputField* field = selected ? selected->GetComponent<InputField>() : nullptr;
    if (!field || !field->isFocused())
        return false;
    auto keep = field->weak_from_this().lock();
    field->Backspace();
    return true;
}

bool EventSystem::Paste(const std::string& text) {
    GameObject* selected = selected_.get();
    InputField* field = selected ? selected->GetComponent<InputField>() : nullptr;
    if (!field || !field->isFocused())
        return false;
    auto keep = field->weak_from_this().lock();
    field->Paste(text);
    return true;
}

ModalPanel* EventSystem::TopmostPanel() const {
    ModalPanel* top = nullptr;
    int topOrder = 0;
    // Panels come in drawing order, so a later one of the same canvas order lies on top.
    for (GameObject* root : engine_.Roots())
        for (ModalPanel* panel : root->GetComponentsInChildren<ModalPanel>()) {
            const Canvas* canvas = Canvas::Of(*panel->transform());
            if (!canvas || !canvas->isActiveAndEnabled() || !panel->isActiveAndEnabled())
                continue;
            if (!top || canvas->sortingOrder >= topOrder) {
                top = panel;
                topOrder = canvas->sortingOrder;
            }
        }
    return top;
}

bool EventSystem::PressKey(Key key) {
    ModalPanel* panel = TopmostPanel();
    if (!panel)
        return false;
    auto keep = panel->weak_from_this().lock();
    if (key == Key::Tab || key == Key::ShiftTab)
        return MoveFocus(*panel, key == Key::Tab ? 1 : -1);
    Button* button =
        ModalPanel::Usable(key == Key::Enter ? panel->mainButtons : panel->closeButtons);
    if (!button)
        return false;
    button->Click();
    return true;
}

bool EventSystem::MoveFocus(ModalPanel& panel, int step) {
    std::vector<InputField*> fields;
    for (InputField* field : panel.gameObject()->GetComponentsInChildren<InputField>())
        if (field->interactable && !field->readOnly && field->isActiveAndEnabled())
            fields.push_back(field);
    if (fields.empty())
        return false;
    // Reading order on screen, whatever order the scene made them in.
    auto centre = [](InputField* f) {
        return Canvas::Of(*f->transform())->ScreenRect(*f->transform()).Center();
    };
    std::stable_sort(fields.begin(), fields.end(), [&](InputField* a, InputField* b) {
        const Vector2 pa = centre(a), pb = centre(b);
        return pa.y != pb.y ? pa.y > pb.y : pa.x < pb.x;
    });
    const auto at = std::find_if(fields.begin(), fields.end(),
                                 [&](InputField* f) { return f->gameObject() == selected_.get(); });
    const int count = static_cast<int>(fields.size());
    int next = step > 0 ? 0 : count - 1;
    if (at != fields.end())
        next = (static_cast<int>(at - fields.begin()) + step + count) % count;
    SetSelectedGameObject(fields[static_cast<size_t>(next)]->gameObject());
    return true;
}

void EventSystem::PanelClosed(const Rect& rect) {
    const uint64_t frame = engine_.time().frameCount;
    // Gone after this frame's presses: the picture the next ones were aimed at still showed it.
    const uint64_t last = inputDoneFrame_ == frame ? frame + 1 : frame;
    shields_.push_back({rect.x, rect.y, rect.x + rect.width, rect.y + rect.height, last});
}

bool EventSystem::Shielded(Vector2 point) const {
    const uint64_t frame = engine_.time().frameCount;
    return std::any_of(shields_.begin(), shields_.end(), [&](const Shield& s) {
        return s.lastFrame >= frame && point.x >= s.left && point.x < s.right &&
               point.y >= s.bottom && point.y < s.top;
    });
}

void EventSystem::RefreshPointerOverUi() {
    inputDoneFrame_ = engine_.time().frameCount;
    std::erase_if(shields_, [&](const Shield& s) { return s.lastFrame < inputDoneFrame_; });
    // Events mark the flag themselves; a pointer held still sends none, so look again.
    Input& input = engine_.input();
    const bool held = input.GetMouseButton() || input.touchCount() > 0;
    if (held && eventFrame_ != engine_.time().frameCount && IsPointerOverGameObject())
        input.pointerOverUi = true;
}

}  // namespace engine
