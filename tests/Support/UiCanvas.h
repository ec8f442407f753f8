#pragma once

#include "Engine/Core/Engine.h"
#include "Engine/UI/Canvas.h"

namespace engine::testing_support {

// A root canvas at the engine's default screen size; every UI element of a test hangs from it.
inline Canvas* AddCanvas(Engine& engine) {
    return engine.CreateObject("Canvas")->AddComponent<Canvas>();
}

// A press and release through the engine's input step, as the window sends them.
inline void TapAt(Engine& engine, Vector2 at) {
    engine.input().Push({PointerPhase::Began, at});
    engine.input().Push({PointerPhase::Ended, at});
    engine.Frame();
}

// All in one frame, so the drag is seen as a single move; without the release the pointer stays
// down for what the test does next.
inline void DragAcross(Engine& engine, Vector2 from, Vector2 to, bool release = true) {
    engine.input().Push({PointerPhase::Began, from});
    engine.input().Push({PointerPhase::Moved, to});
    if (release)
        engine.input().Push({PointerPhase::Ended, to});
    engine.Frame();
}

}  // namespace engine::testing_support
