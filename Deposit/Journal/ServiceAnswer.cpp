/*
 * Turns what the pay center and the game backend say about an order into one verdict and a reason.
 * A reply is first judged as a message, by whether it reads and reports success, and only then is
 * the order state inside it mapped by an Of overload. A broken or refused reply therefore never
 * passes for a verdict on the order itself.
 */
#include "Deposit/Journal/ServiceAnswer.h"

#include <optional>

#include "Net/Api/HttpRespCode.h"

namespace service_answer {

// A refund under way or done is never a payment to credit.
ConfirmAnswer Of(QueryOrderState state) {
    switch (state) {
        case QueryOrderState::PaySuccess:
            return ConfirmAnswer::Paid;
        case QueryOrderState::PayFailed:
        case QueryOrderState::PayBacking:
        case QueryOrderState::PayBacked:
            return ConfirmAnswer::Failed;
        case QueryOrderState::PayCancel:
            return ConfirmAnswer::Cancelled;
        case QueryOrderState::Creat:
        case QueryOrderState::Paying:
            break;
    }
    // Not paid yet, or a state without a name: asked again.
    return ConfirmAnswer::StillPaying;
}

ConfirmAnswer Of(ChargeCommitStatus status) {
    // Money on its way back counts as Failed, as for the query states.
    switch (status) {
        case ChargeCommitStatus::Paid:
            return ConfirmAnswer::Paid;
        case ChargeCommitStatus::Failed:
        case ChargeCommitStatus::PayingBack:
        case ChargeCommitStatus::PaidBack:
            return ConfirmAnswer::Failed;
        case ChargeCommitStatus::Cancelled:
            return ConfirmAnswer::Cancelled;
        case ChargeCommitStatus::Created:
        case ChargeCommitStatus::Paying:
            break;
    }
    return ConfirmAnswer::StillPaying;
}

ServiceAnswer FromQuery(const std::string& text) {
    std::optional<QueryOrderResponse> answer;
    // Text that does not parse gives Unreachable with no reason. Past the catch, answer is sure to
    // hold a value.
    try {
        answer = PayCenterResponse::ToObject<QueryOrderResponse>(text);
    } catch (const std::exception&) {
        return {ConfirmAnswer::Unreachable, ""};
    }
    if (answer->IsFailed())
        return {ConfirmAnswer::Unreachable, answer->ErrorMessage()};
    return {Of(answer->data.State()), answer->ErrorMessage()};
}

ServiceAnswer FromCommit(const Response& response) {
    // The sign is tested first: -1 ends here as NoAnswer, while a positive error code goes on to
    // become Unreachable.
    if (response.code < 0)
        return {ConfirmAnswer::NoAnswer, ""};
    // The cast gives null for a response of another type, so even a success code without commit
    // data is not read as an order state.
    const auto* commit = dynamic_cast<const ChargeWebviewCommitResponse*>(&response);
    if (response.code != HttpRespCode::Succ || !commit)
        return {ConfirmAnswer::Unreachable, response.error};
    return {Of(commit->data.Status()), commit->data.error};
}

}  // namespace service_answer
