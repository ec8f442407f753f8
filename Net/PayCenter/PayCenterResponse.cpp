/*
 * Turns the optional error of a pay-center reply into a log line or a text fit for the player, and
 * builds a failed exchange as JSON with the members the same record reads back.
 */
#include "Net/PayCenter/PayCenterResponse.h"

std::string PayCenterResponse::ErrorString() const {
    if (!error)
        return {};
    return "error_code=" + std::to_string(error->error_code) + ",error_msg=" + error->error_msg;
}

std::string PayCenterResponse::ErrorStringToUser() const {
    // The marker may stand anywhere in the message.
    if (!error || error->error_msg.empty() ||
        error->error_msg.find(HttpFailureMarker) != std::string::npos)
        return "Charge Failed";
    return error->error_msg;
}

std::string PayCenterResponse::FailureText(int32_t errorCode, const std::string& message) {
    Json envelope = {{"info", ""},
                     {"status", 0},
                     {"error", {{"error_code", errorCode}, {"error_msg", message}}}};
    // A server's body that is not UTF-8 still makes a readable envelope.
    return envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
}
