/*
 * Builds a touch from the mouse on demand. FakeTouch runs update, which measures the movement, has
 * getPhase turn the button state into a phase and createTouch turn that phase into a record; with
 * no phase the touch is empty.
 */
#include "Shell/Input/SimulateTouchWithMouse.h"

#include "Engine/Core/Engine.h"
#include "Engine/Core/Time.h"

SimulateTouchWithMouse& SimulateTouchWithMouse::Instance() {
    return engine::Engine::Current().GetService<SimulateTouchWithMouse>();
}

std::optional<TouchRecord> SimulateTouchWithMouse::FakeTouch() {
    update();
    return fakeTouch;
}

void SimulateTouchWithMouse::update() {
    engine::Engine& engine = engine::Engine::Current();
    const float now = engine::Time::Seconds();
    // A second query at the same time must not recompute: its delta would be zero, and a Moved
    // touch would turn Stationary.
    if (now == lastUpdateTime)
        return;
    lastUpdateTime = now;
    const engine::Vector2 mouse = engine.input().mousePosition();
    const engine::Vector3 p{mouse.x, mouse.y, 0};
    const engine::Vector3 delta = p - prevMousePos;
    // Set after delta is taken but before createTouch, which reads the current position from this
    // field.
    prevMousePos = p;
    fakeTouch = createTouch(getPhase(delta), delta);
}

std::optional<engine::PointerPhase> SimulateTouchWithMouse::getPhase(engine::Vector3 delta) const {
    const engine::Input& input = engine::Engine::Current().input();
    // Tested before the held state, so a frame reporting both counts as Began.
    if (input.GetMouseButtonDown())
        return engine::PointerPhase::Began;
    // The squared length is compared, so 0.01 means a movement of 0.1: a delta of (0.05, 0) gives
    // 0.0025 and stays Stationary.
    if (input.GetMouseButton())
        return engine::Vector3::Dot(delta, delta) >= 0.01f ? engine::PointerPhase::Moved
                                                           : engine::PointerPhase::Stationary;
    if (input.GetMouseButtonUp())
        return engine::PointerPhase::Ended;
    return std::nullopt;
}

std::optional<TouchRecord> SimulateTouchWithMouse::createTouch(
    std::optional<engine::PointerPhase> phase, engine::Vector3 delta) const {
    if (!phase)
        return std::nullopt;
    TouchRecord t;
    t.phase = *phase;
    t.type = TouchType::Indirect;
    t.position = {prevMousePos.x, prevMousePos.y};
    t.rawPosition = t.position;
    t.fingerId = 0;
    t.tapCount = 1;
    t.deltaTime = engine::Time::Delta();
    t.deltaPosition = {delta.x, delta.y};
    return t;
}
