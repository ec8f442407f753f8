#pragma once

#include <string>

#include "Net/Api/ChargeResponses.h"
#include "Net/Api/Response.h"
#include "Net/PayCenter/QueryOrderRequest.h"

// What a service's answer about an order means for it. Unreachable is a service that answered
// without the order's state (an error code, a failed envelope, a reply that does not read);
// NoAnswer is an exchange that ended without any answer, which says nothing about the service.
enum class ConfirmAnswer { Paid, Failed, Cancelled, StillPaying, Unreachable, NoAnswer };

struct ServiceAnswer {
    ConfirmAnswer verdict = ConfirmAnswer::NoAnswer;
    // The service's own words for a refusal, when it gave any.
    std::string reason;
};

// The one reading of each service's answer about an order; every flow and the journal go
// through it, so a state cannot mean "paid" to one and "still paying" to another.
namespace service_answer {

ConfirmAnswer Of(QueryOrderState state);
ConfirmAnswer Of(ChargeCommitStatus status);
// The pay center's order query, as the transport delivers its text.
ServiceAnswer FromQuery(const std::string& text);
// The game backend's web-view commit. Only the order's state ends an order: the backend has no
// code that says an order is gone for good (its common error also covers a clock out of step),
// and a transport failure (a negative code) is no answer at all.
ServiceAnswer FromCommit(const Response& response);

}  // namespace service_answer
