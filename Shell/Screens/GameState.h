#pragma once

#include <cstdint>

// The game's state, as stored and compared everywhere; values are fixed because scene bindings
// and stored data carry them as plain integers.
enum class GameState : int32_t {
    Splash = 0,      // until play first starts
    BeforePlay = 1,  // play is being prepared (the countdown, when there is one)
    Play = 2,        // the board takes moves
    Closed = 3,      // play closed; no hook fires
    Win = 4,         // level won, the success screen follows; the endless levels never set it
    Loss = 5,        // level lost, the game-over screen follows; never set either
};
