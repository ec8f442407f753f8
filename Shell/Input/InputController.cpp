/*
 * Answers touch and button queries from the current engine's input, keeping no state of its own.
 * Each touch query first asks touchSupported: if true it reads the engine's touches, converted by
 * FromEngine, and otherwise it uses the single touch SimulateTouchWithMouse makes. The button
 * queries skip that choice and read the primary mouse button directly.
 */
#include "Shell/Input/InputController.h"

#include <cassert>
#include <stdexcept>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Shell/Input/SimulateTouchWithMouse.h"

namespace {

const engine::Input& EngineInput() {
    return engine::Engine::Current().input();
}

// The engine's touch supplies one position, so both position fields get it, and deltaTime is the
// current frame's. tapCount keeps its default of 1.
TouchRecord FromEngine(const engine::Touch& t) {
    TouchRecord r;
    r.fingerId = t.fingerId;
    r.position = t.position;
    r.rawPosition = t.position;
    r.deltaPosition = t.deltaPosition;
    r.phase = t.phase;
    r.type = TouchType::Direct;
    r.deltaTime = static_cast<float>(engine::Engine::Current().time().deltaTime);
    return r;
}

// The comparison is exact, so "fire1" is not a button.
bool IsPrimaryButtonName(const std::string& name) {
    return name == "Fire1" || name == "Submit";
}

}  // namespace

bool InputController::touchSupported() {
    return EngineInput().touchSupported;
}

std::optional<TouchRecord> InputController::fakeTouch() {
    // The touch is rebuilt at most once per frame, so TouchCount followed by GetTouch in one frame
    // sees the same touch.
    return SimulateTouchWithMouse::Instance().FakeTouch();
}

int InputController::TouchCount() {
    if (touchSupported())
        return EngineInput().touchCount();
    return fakeTouch() ? 1 : 0;
}

TouchRecord InputController::GetTouch(int index) {
    if (touchSupported()) {
        const auto& touches = EngineInput().touches();
        // With two touches, 0 and 1 pass and 2 throws; the cast keeps the comparison signed, so a
        // negative index is caught as such.
        if (index < 0 || index >= static_cast<int>(touches.size()))
            throw std::logic_error("GetTouch: no touch at that index");
        return FromEngine(touches[index]);
    }
    auto touch = fakeTouch();
    if (index != 0 || !touch) {
        engine::Log::Warning("GetTouch: only touch 0 exists without touch support");
        throw std::logic_error("GetTouch: no synthesised touch at that index");
    }
    return *touch;
}

std::vector<TouchRecord> InputController::Touches() {
    std::vector<TouchRecord> out;
    if (touchSupported()) {
        for (const auto& t : EngineInput().touches())
            out.push_back(FromEngine(t));
        return out;
    }
    // The list holds one touch or none here, matching TouchCount.
    if (auto touch = fakeTouch())
        out.push_back(*touch);
    return out;
}

bool InputController::GetButton(const std::string& buttonName) {
    return IsPrimaryButtonName(buttonName) && EngineInput().GetMouseButton();
}
bool InputController::GetButtonDown(const std::string& buttonName) {
    return IsPrimaryButtonName(buttonName) && EngineInput().GetMouseButtonDown();
}
bool InputController::GetButtonUp(const std::string& buttonName) {
    return IsPrimaryButtonName(buttonName) && EngineInput().GetMouseButtonUp();
}
bool InputController::GetMouseButton(int button) {
    return button == 0 && EngineInput().GetMouseButton();
}
bool InputController::GetMouseButtonDown(int button) {
    return button == 0 && EngineInput().GetMouseButtonDown();
}
bool InputController::GetMouseButtonUp(int button) {
    return button == 0 && EngineInput().GetMouseButtonUp();
}
