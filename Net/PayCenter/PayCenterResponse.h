#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Engine/Core/Log.h"
#include "Net/Api/JsonHelper.h"

// The envelope's "status": whether the pay center did what was asked. A missing status reads as
// -1, a failure too.
enum class PayCenterStatus : int32_t {
    Failed = 0,
    Succeeded = 1,
};

// The pay center's envelope, the base of every one of its reply records. The transport hands
// the caller the raw text; the caller reads it into the record it expects.
class PayCenterResponse {
  public:
    // Why the pay center refused: its own code and a text the player may read.
    struct Error {
        int32_t error_code = 0;
        std::string error_msg;
        JSON_MEMBERS(error_code, error_msg)
    };

    std::string info;
    // A PayCenterStatus.
    std::optional<int32_t> status;
    std::optional<Error> error;
    JSON_MEMBERS(info, status, error)

    // What the transport itself puts in error_msg when the server answered with a failure
    // status; such a reply says nothing the player should read.
    static constexpr std::string_view HttpFailureMarker = "Request Successfully";

    int32_t Status() const { return status.value_or(-1); }
    bool IsFailed() const { return Status() != static_cast<int32_t>(PayCenterStatus::Succeeded); }
    std::string ToJson() const { return JsonHelper::ToJson(*this); }
    std::string ErrorString() const;
    std::string ErrorStringToUser() const;

    // No error handling here: a text that is not JSON, or a member of the wrong type, raises the
    // mapper's JsonMapError to the caller.
    template <JsonRecord T>
    static T ToObject(std::string_view json) {
        return JsonHelper::ToObject<T>(json);
    }
    // For the panels that read a reply: nothing, and an error line naming the reader, for a text
    // that does not map, so a hostile reply ends as a failed order rather than an exception.
    template <JsonRecord T>
    static std::optional<T> TryToObject(std::string_view json, std::string_view reader) {
        try {
            return ToObject<T>(json);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string(reader) + ": the reply does not read: " + e.what());
            return std::nullopt;
        }
    }

    // The envelope of a failed exchange: status 0 and the error text, as compact JSON.
    static std::string FailureText(int32_t errorCode, const std::string& message);
};
