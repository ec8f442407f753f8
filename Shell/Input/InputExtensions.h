#pragma once

// The pointer-over-UI test of the game's utility operations (inherited by `Extensions`).
struct InputExtensions {
    // The mouse is over a UI element, or touch 0 has just begun over one (or while a UI object
    // is selected).
    static bool IsPointerOverUi();
};
