/*
 * Names the vibration strengths that AudioManager::MakeVibrate switches on, with fixed integer
 * values.
 */
#pragma once

#include <cstdint>

enum class VibrationType : int32_t { Light = 0, Low = 1, Medium = 2, Custom = 3 };
