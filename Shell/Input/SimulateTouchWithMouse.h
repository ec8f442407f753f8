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
    // The current engine's, made on first use.
    static SimulateTouchWithMouse& Instance();
    // Game time of the last rebuild (-1 before the first), so a second query in the same frame
    // reuses the touch even if the mouse moved in between.
    float lastUpdateTime = -1;
    // Mouse position at the last rebuild, in screen pixels.
    engine::Vector3 prevMousePos;
    // Empty while the primary button is neither pressed, held nor released this frame.
    std::optional<TouchRecord> fakeTouch;

    std::optional<TouchRecord> FakeTouch();
    void update();
    // Began on the press, Moved or Stationary while held (moved: a squared delta of at least
    // 0.01 square pixels), Ended on the release frame, nothing otherwise.
    std::optional<engine::PointerPhase> getPhase(engine::Vector3 delta) const;
    std::optional<TouchRecord> createTouch(std::optional<engine::PointerPhase> phase,
                                           engine::Vector3 delta) const;
};
