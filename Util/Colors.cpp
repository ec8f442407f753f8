/*
 * Holds the nine-entry palette and draws random entries from it.
 */
#include "Util/Colors.h"

#include "Engine/Core/Random.h"

const std::array<engine::Color, 9> Colors::colors = {{
    {0, 0, 0, 1},
    {0, 0, 1, 1},
    {0, 1, 1, 1},
    {0.5f, 0.5f, 0.5f, 1},
    {0, 1, 0, 1},
    {1, 0, 1, 1},
    {1, 0, 0, 1},
    {1, 1, 1, 1},
    {1, 0.92156863f, 0.015686275f, 1},
}};

engine::Color Colors::GetRandColor() {
    // The upper bound is exclusive, so the index runs from 0 to 8.
    return colors[engine::Random::Range(0, static_cast<int>(colors.size()))];
}
