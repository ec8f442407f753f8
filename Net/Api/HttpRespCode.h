#pragma once

#include <cstdint>
#include <string_view>

// Result codes of the game backend's envelope. Negative codes and those from 100000 up are made
// by the client itself.
struct HttpRespCode {
    // Older names for the first four codes below; nothing in this client uses them.
    static constexpr int32_t InProgress = -1;
    static constexpr int32_t ConnectionError = -2;
    static constexpr int32_t ProtocolError = -3;
    static constexpr int32_t DataProcessingError = -4;
    // An exchange that did not finish: its engine::HttpState negated (Initial, 0, reads as -3).
    static constexpr int32_t Queued = -1;
    static constexpr int32_t Processing = -2;
    static constexpr int32_t Initial = -3;
    static constexpr int32_t Error = -4;
    static constexpr int32_t Aborted = -5;
    static constexpr int32_t ConnectionTimedOut = -6;
    static constexpr int32_t TimedOut = -7;
    // The backend's own codes.
    static constexpr int32_t Succ = 0;
    static constexpr int32_t ServerError = 1000;
    static constexpr int32_t SignError = 1099;
    static constexpr int32_t ReLogin = 1100;
    static constexpr int32_t BonusNotEnough = 1102;
    static constexpr int32_t GemNotEnough = 1103;
    static constexpr int32_t ReInvoteCode = 1113;
    static constexpr int32_t ErrorInvoteCode = 1114;
    static constexpr int32_t WithdrawCannotBeCancelled = 1119;
    static constexpr int32_t Withdrawaling = 1126;
    static constexpr int32_t WillStopServer = 1128;
    static constexpr int32_t ServerStopped = 1129;
    static constexpr int32_t LimitLogin = 1130;
    static constexpr int32_t RepeatWithdrawal = 1138;
    static constexpr int32_t ActivityEnd = 1140;
    static constexpr int32_t LimitInvoteTimes = 1142;
    static constexpr int32_t SelfInvoteCode = 1143;
    static constexpr int32_t BothInvoteCode = 1144;
    static constexpr int32_t ProgressionRecharge_ActivityEnd = 1145;
    static constexpr int32_t Black = 1200;
    static constexpr int32_t Frozen = 1203;
    static constexpr int32_t NoAccount = 1204;
    static constexpr int32_t CommonErrorCode = 20001;
    // The client's: a reply that did not read, did not inflate, or an HTTP failure status.
    static constexpr int32_t SerializeFail = 100000;
    static constexpr int32_t UnZipFail = 100001;
    static constexpr int32_t HttpClientError = 100002;
    static constexpr int32_t SerializeFailEx = 100003;

    static bool IsActivityEndCode(int32_t code) {
        return code == ActivityEnd || code == ProgressionRecharge_ActivityEnd;
    }
};

// What the transport does with the code of a finished exchange.
enum class CodeAction {
    Deliver,
    WarnThenDeliver,
    ErrorThenDeliver,
    InformThenDeliver,
    Swallow,
    // Client-made failures: logged as a warning (FailQuietly: not logged), delivered unless a
    // retry is still to come, and retried while attempts are left.
    Fail,
    FailQuietly,
};

struct RespCodePolicy {
    // api matters for WillStopServer only: delivered on the paths that show the notice.
    static CodeAction ActionFor(int32_t code, std::string_view api);
};
