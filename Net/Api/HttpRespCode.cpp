/*
 * Decides from a result code whether the transport delivers, logs, swallows or fails an exchange.
 * It is a lookup without state of its own; only WillStopServer also consults the path.
 */
#include "Net/Api/HttpRespCode.h"

#include "Net/Api/ApiHttpManager.h"

CodeAction RespCodePolicy::ActionFor(int32_t code, std::string_view api) {
    using C = HttpRespCode;
    switch (code) {
        case C::Succ:
        case C::ReLogin:
        case C::Black:
        case C::Frozen:
        case C::CommonErrorCode:
            return CodeAction::Deliver;
        case C::ServerError:
            return CodeAction::WarnThenDeliver;
        case C::SignError:
            return CodeAction::ErrorThenDeliver;
        // OnResult does not hear of a swallowed code; a caller that must know of the end sets
        // OnNoAnswer.
        case C::WithdrawCannotBeCancelled:
        case C::ServerStopped:
        case C::LimitLogin:
        case C::NoAccount:
            return CodeAction::Swallow;
        case C::WillStopServer:
            return ApiHttpManager::callbackPopupNoticeAPIs.contains(api) ? CodeAction::Deliver
                                                                         : CodeAction::Swallow;
        case C::SerializeFail:
        case C::UnZipFail:
        case C::HttpClientError:
            return CodeAction::Fail;
        case C::SerializeFailEx:
            return CodeAction::FailQuietly;
        // Code 1102, for one, lands here and is still delivered. A new code needs its own case
        // only if it should act differently.
        default:
            // The codes marked for an information line, and every code the table does not name.
            return CodeAction::InformThenDeliver;
    }
}
