#include "Deposit/Journal/GameBackendOrderCheck.h"

#include <memory>
#include <utility>

#include "Deposit/Journal/PayCenterOrderCheck.h"
#include "Net/Api/ApiHttpManager.h"
#include "Net/Api/ChargeRequests.h"
#include "Net/Api/ChargeResponses.h"
#include "Net/Api/HttpRespCode.h"

namespace game_backend_order_check {

void Confirm(const PendingOrder& order, PendingOrderJournal::Reply reply) {
    const std::string& orderId = order.order_id.empty() ? order.ref : order.order_id;
    auto request = std::make_shared<ChargeWebviewCommitRequest>(
        orderId, order.end_url, "", [reply](const Response& response) { reply(Read(response)); });
    // The transport drops a second request on a path in flight without a word; the checkout's
    // own commit is on its way, so this one is asked again later.
    if (ApiHttpManager::IsPathBusy(request->api)) {
        reply(ConfirmAnswer::Unreachable);
        return;
    }
    // One attempt: the journal paces its own retries, and the path is soon free again for the
    // commit of a checkout the player opens meanwhile. No wait name: no overlay.
    request->repeat = 1;
    // A code the transport swallows ends the request without a reply; the journal must still
    // hear the end of its question, or it never asks again.
    request->OnNoAnswer = [reply] { reply(ConfirmAnswer::Unreachable); };
    request->Post();
}

ConfirmAnswer Read(const Response& response) {
    const auto* commit = dynamic_cast<const ChargeWebviewCommitResponse*>(&response);
    if (response.code != HttpRespCode::Succ || !commit)
        return ConfirmAnswer::Unreachable;
    return pay_center_order_check::AnswerFor(static_cast<QueryOrderState>(commit->data.status));
}

}  // namespace game_backend_order_check
