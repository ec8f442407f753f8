#pragma once

#include "Deposit/Journal/PendingOrderJournal.h"
#include "Net/Api/Response.h"

// The game backend's web-view commit, sent for an order the journal holds open: quietly (no
// waiting overlay), its answer read into what the journal does next.
namespace game_backend_order_check {

void Confirm(const PendingOrder& order, PendingOrderJournal::Reply reply);
// Only the order's state ends it. A failed exchange or any code but 0 is tried again: the
// backend has no code that says an order is gone for good (its common error also covers a
// clock out of step), and a paid pack must not be given up on a guess.
ConfirmAnswer Read(const Response& response);

}  // namespace game_backend_order_check
