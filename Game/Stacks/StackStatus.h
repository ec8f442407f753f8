#pragma once

#include <cstdint>

// Where a stack stands in play; stored and compared as its 32-bit value.
enum class StackStatus : int32_t {
    Lock = 0,
    ReadyToOpen = 1,
    Open = 2,
    Merge = 3,
    Full = 4,
    Ads = 5,
};
