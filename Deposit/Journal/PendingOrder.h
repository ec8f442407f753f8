#pragma once

#include <cstdint>
#include <string>

#include "Net/Api/Commodity.h"
#include "Net/Api/JsonHelper.h"

// Wire names of the journal's fields; stored on disk, so never rename them.
namespace order_path {
inline constexpr const char* kGameBackend = "game";
inline constexpr const char* kPayCenter = "paycenter";
}  // namespace order_path

namespace order_state {
inline constexpr const char* kCreated = "created";
// The order's first request has left and its answer has not come yet.
inline constexpr const char* kLaunched = "launched";
// That answer never came (a reset, a time-out, a kill): the service may hold the order, and the
// game cannot name it to the service; the player is given its reference for support.
inline constexpr const char* kUnanswered = "unanswered";
inline constexpr const char* kCheckout = "checkout";
inline constexpr const char* kConfirming = "confirming";
inline constexpr const char* kCredited = "credited";
inline constexpr const char* kFailed = "failed";
inline constexpr const char* kCancelled = "cancelled";
}  // namespace order_state

// One purchase as the journal keeps it: enough to confirm it again with its service after a
// crash, and to credit its pack exactly once.
struct PendingOrder {
    std::string ref;  // the client's app_order_id, the journal key
    std::string path = order_path::kGameBackend;
    std::string order_id;
    std::string order_no;
    std::string app_order_id;
    Commodity pack;
    std::string state = order_state::kCreated;
    int64_t created_at = 0;  // unix seconds
    int32_t attempts = 0;    // confirmations in a row that could not reach the service
    // The address at which the checkout saw its end, for a game-backend commit; records written
    // before it was kept have none and read with it empty.
    std::string end_url;
    // The channel key ("paypal", "cash_app", "credit_card"); empty in older records.
    std::string channel;
    JSON_MEMBERS(ref, path, order_id, order_no, app_order_id, pack, state, created_at, attempts,
                 end_url, channel)

    // The reference its service knows it by; without one the order cannot be asked about.
    const std::string& ServiceRef() const {
        return path == order_path::kPayCenter ? order_no : order_id;
    }
    bool IsFinal() const {
        return state == order_state::kCredited || state == order_state::kFailed ||
               state == order_state::kCancelled;
    }
};
