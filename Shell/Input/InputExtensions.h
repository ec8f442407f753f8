#pragma once

// The pointer-over-UI test of the game's utility operations (inherited by `Extensions`).
struct InputExtensions {
    static bool IsPointerOverUi();
};
