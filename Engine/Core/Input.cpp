/*
 * Turns pointer events into the mouse and touch state that game code polls. BeginFrame has to run
 * before the frame's first Note, because it clears the one-frame flags and ages the touches that
 * Note then updates.
 */
#include "Engine/Core/Input.h"

#include <algorithm>

namespace engine {

void Input::BeginFrame() {
    down_ = up_ = false;
    // Touches that ended last frame leave; the rest stand still until they move.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == PointerPhase::Ended || t.phase == PointerPhase::Canceled;
    });
    for (auto& t : touches_) {
        t.phase = PointerPhase::Stationary;
        t.deltaPosition = {};
    }
}

void Input::Note(const PointerEvent& event) {
    if (event.fromMouse) {
        mousePosition_ = event.position;
        // A press and a release noted in the same frame leave down_ and up_ both set and held_
        // false, so a quick click is still seen.
        if (event.phase == PointerPhase::Began)
            down_ = held_ = true;
        if (event.phase == PointerPhase::Ended || event.phase == PointerPhase::Canceled) {
            up_ = true;
            held_ = false;
        }
        return;
    }
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == event.fingerId; });
    if (it == touches_.end()) {
        touches_.push_back({event.fingerId, event.position, {}, event.phase});
        return;
    }
    it->deltaPosition = event.position - it->position;
    it->position = event.position;
    it->phase = event.phase;
}

}  // namespace engine
