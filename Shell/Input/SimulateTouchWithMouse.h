#pragma once

#include <optional>

#include "Engine/Core/Math.h"
#include "Shell/Input/TouchRecord.h"

namespace engine {
class Engine;
}

// One touch made from the primary mouse button, rebuilt at most once per frame. There is one per
// running engine (made on first use), so a new game never sees the last one's pointer.
class SimulateTouchWithMouse {
  public:
    explicit SimulateTouchWithMouse(engine::Engine&) {}
    static SimulateTouchWithMouse& Instance();
    float lastUpdateTime = -1;
    engine::Vector3 prevMousePos;
    std::optional<TouchRecord> fakeTouch;

    std::optional<TouchRecord> FakeTouch();
    void update();
    std::optional<engine::PointerPhase> getPhase(engine::Vector3 delta) const;
    std::optional<TouchRecord> createTouch(std::optional<engine::PointerPhase> phase,
                                           engine::Vector3 delta) const;
};
