#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sandbox {

// Where one HTTP/1.1 request ends in the bytes received so far on a connection, so a request can
// be read whole before a worker sees it. Framing follows the head's Content-Length or chunked
// Transfer-Encoding; a request with neither has no body.
struct Framing {
    enum class State { NeedMore, Complete, Refused };
    State state = State::NeedMore;
    // Complete: the length of the request, head and body.
    size_t length = 0;
    // Refused: the HTTP status and the reason to answer with; the connection then closes.
    int status = 0;
    std::string reason;
};

struct FramingLimits {
    size_t maxHeadBytes = 64u << 10;
    size_t maxBodyBytes = 1u << 20;
};

Framing FrameRequest(std::string_view received, const FramingLimits& limits);

}  // namespace sandbox
