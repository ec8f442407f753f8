#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class HttpState {
    Initial,
    Queued,
    Processing,
    Finished,
    Error,
    Aborted,
    ConnectionTimedOut,
    TimedOut
};

std::string_view ToString(HttpState state);
bool IsFinal(HttpState state);

// A non-2xx answer is still Finished: the server did reply, and callers want its status and body.
struct HttpResponse {
    HttpState state = HttpState::Initial;
    long statusCode = 0;
    std::string statusText;
    std::string body;
    std::string errorText;
    std::vector<std::pair<std::string, std::string>> headers;

    bool Succeeded() const {
        return state == HttpState::Finished && statusCode >= 200 && statusCode < 300;
    }
};

// HTTP/2 status lines carry no reason phrase, so the usual one stands in for display and logs.
std::string_view StandardReasonPhrase(long statusCode);

}  // namespace engine
