#pragma once

#include <cstdint>

// Where a stack stands in play; stored and compared as its 32-bit value.
enum class StackStatus : int32_t {
    Lock = 0,         // closed; taps do nothing
    ReadyToOpen = 1,  // buyable for its unlockPrice
    Open = 2,         // in play: takes dealt and moved coins, gives up runs
    Merge = 3,        // ten equal coins waiting for the merge button; taps do nothing
    Full = 4,         // ten mixed coins; a run may still be picked up
    Ads = 5,          // rentable: a tap rents it for a while
};
