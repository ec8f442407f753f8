#pragma once

#include <optional>

#include "Engine/Core/Math.h"
#include "Shell/Input/TouchRecord.h"

// One touch made from the primary mouse button, rebuilt at most once per frame.
class SimulateTouchWithMouse {
  public:
    static SimulateTouchWithMouse& Instance();
    float lastUpdateTime = -1;
    engine::Vector3 prevMousePos;
    std::optional<TouchRecord> fakeTouch;
    // A new engine (a new game in the same process) starts from a clean state.
    const void* engineSeen = nullptr;

    std::optional<TouchRecord> FakeTouch();
    void update();
    std::optional<engine::PointerPhase> getPhase(engine::Vector3 delta) const;
    std::optional<TouchRecord> createTouch(std::optional<engine::PointerPhase> phase,
                                           engine::Vector3 delta) const;
};
