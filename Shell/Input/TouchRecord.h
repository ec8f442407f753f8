#pragma once

#include "Engine/Core/Input.h"
#include "Engine/Core/Math.h"

// What made a touch: a finger on the screen, or (Indirect) the mouse standing in for one.
enum class TouchType { Direct = 0, Indirect = 1, Stylus = 2 };

// A touch as the shell hands it on: the engine's touch plus what a synthesised one carries.
struct TouchRecord {
    int fingerId = 0;
    // Screen pixels, with the change since the last frame and that frame's length in seconds.
    engine::Vector2 position;
    engine::Vector2 rawPosition;
    engine::Vector2 deltaPosition;
    float deltaTime = 0;
    int tapCount = 1;
    engine::PointerPhase phase = engine::PointerPhase::Began;
    TouchType type = TouchType::Direct;
};
