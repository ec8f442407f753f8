#pragma once

#include <string>

#include "Deposit/Journal/PendingOrderJournal.h"
#include "Net/PayCenter/QueryOrderRequest.h"

// The pay center's order query, asked for an order the journal holds open: quietly (no waiting
// overlay), its answer read into what the journal does next.
namespace pay_center_order_check {

void Confirm(const PendingOrder& order, PendingOrderJournal::Reply reply);
// A reply that does not read or reports a failed exchange counts as unreachable: tried again.
ConfirmAnswer Read(const std::string& text);
// What an order's state means for the journal; the game backend reports the same numbers.
ConfirmAnswer AnswerFor(QueryOrderState state);

}  // namespace pay_center_order_check
