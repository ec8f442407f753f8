/*
 * Declares a palette for random picks and four fixed colours, of which cash and bonus are the same
 * green.
 */
#pragma once

#include <array>

#include "Engine/Core/Math.h"

// The shared palette.
class Colors {
  public:
    static const std::array<engine::Color, 9> colors;
    static constexpr engine::Color cash{0.19f, 0.67f, 0, 1};
    static constexpr engine::Color bonus{0.19f, 0.67f, 0, 1};
    static constexpr engine::Color gems{0, 0.72f, 1, 1};
    static constexpr engine::Color exp{0.66f, 0.3f, 1, 1};
    static engine::Color GetRandColor();
};
