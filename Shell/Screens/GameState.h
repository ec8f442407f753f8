#pragma once

#include <cstdint>

// The game's state, as stored and compared everywhere; values are fixed because scene bindings
// and stored data carry them as plain integers.
enum class GameState : int32_t {
    Splash = 0,
    BeforePlay = 1,
    Play = 2,
    Closed = 3,
    Win = 4,
    Loss = 5,
};
