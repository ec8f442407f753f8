#include "Deposit/Journal/PayCenterOrderCheck.h"

#include <memory>
#include <optional>
#include <utility>

#include "Net/PayCenter/QueryOrderRequest.h"

namespace pay_center_order_check {

void Confirm(const PendingOrder& order, PendingOrderJournal::Reply reply) {
    auto shared = std::make_shared<PendingOrderJournal::Reply>(std::move(reply));
    auto request = std::make_shared<QueryOrderRequest>(
        order.order_no, [shared](const std::string& text) { (*shared)(Read(text)); });
    // A query that never got an answer, or that met the checkout's own query on the path, is
    // still a question the journal must hear the end of, or it never asks again.
    request->OnNoAnswer = [shared] { (*shared)(ConfirmAnswer::Unreachable); };
    request->Get();
}

ConfirmAnswer Read(const std::string& text) {
    std::optional<QueryOrderResponse> answer;
    try {
        answer = PayCenterResponse::ToObject<QueryOrderResponse>(text);
    } catch (const std::exception&) {
        return ConfirmAnswer::Unreachable;
    }
    if (answer->IsFailed())
        return ConfirmAnswer::Unreachable;
    switch (answer->data.State()) {
        case QueryOrderState::PaySuccess:
            return ConfirmAnswer::Paid;
        case QueryOrderState::PayFailed:
        case QueryOrderState::PayBacked:
            return ConfirmAnswer::Failed;
        case QueryOrderState::PayCancel:
            return ConfirmAnswer::Cancelled;
        default:
            return ConfirmAnswer::StillPaying;
    }
}

}  // namespace pay_center_order_check
