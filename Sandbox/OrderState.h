#pragma once

namespace sandbox {

// Order states as the order query reports them.
enum class OrderState : int {
    Creat = 0,
    Paying = 1,
    PayFailed = 2,
    PaySuccess = 3,
    PayBacking = 4,
    PayBacked = 5,
    PayCancel = 9,
};

// Only an order that has not ended may still be paid, declined or cancelled.
inline bool IsOpen(OrderState state) {
    return state == OrderState::Creat || state == OrderState::Paying;
}

}  // namespace sandbox
