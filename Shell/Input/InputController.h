#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Shell/Input/TouchRecord.h"

// One touch interface on touch screens and on mouse-only devices (where the mouse makes the
// touch). Part of the input wrapper of the shell.
class InputController {
  public:
    // The current engine's touch support (engine::Input::touchSupported): none on the desktop.
    static bool touchSupported();
    // This frame's touch made from the mouse, whether or not touches are supported.
    static std::optional<TouchRecord> fakeTouch();
    // Without touch support: 1 while the mouse makes a touch, 0 otherwise.
    static int TouchCount();
    // Throws std::logic_error for an index that does not exist; test TouchCount first.
    static TouchRecord GetTouch(int index);
    static std::vector<TouchRecord> Touches();
    // Named virtual buttons: the engine has none configured, so "Fire1" and friends map to the
    // primary mouse button and every other name reads as not pressed.
    static bool GetButton(const std::string& buttonName);
    static bool GetButtonDown(const std::string& buttonName);
    static bool GetButtonUp(const std::string& buttonName);
    // Only the primary button (0) exists on the engine's pointer.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
};
