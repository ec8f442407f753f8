/*
 * Gives names to exchange states and status codes and tells ended states from running ones.
 * HttpClient relies on IsFinal to ignore late aborts and on ToString for its log lines; the
 * phrases stand in when a server sends none.
 */
#include "Engine/Http/HttpResponse.h"

#include <algorithm>
#include <array>
#include <utility>

namespace engine {

std::string_view ToString(HttpState state) {
    switch (state) {
        case HttpState::Initial:
            return "Initial";
        case HttpState::Queued:
            return "Queued";
        case HttpState::Processing:
            return "Processing";
        case HttpState::Finished:
            return "Finished";
        case HttpState::Error:
            return "Error";
        case HttpState::Aborted:
            return "Aborted";
        case HttpState::ConnectionTimedOut:
            return "ConnectionTimedOut";
        case HttpState::TimedOut:
            return "TimedOut";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "Unknown";
}

bool IsFinal(HttpState state) {
    // Lists the states that are not final, so a new enumerator counts as final until it is added
    // here.
    return state != HttpState::Initial && state != HttpState::Queued &&
           state != HttpState::Processing;
}

std::string_view StandardReasonPhrase(long statusCode) {
    // The size must follow the table: a larger number would leave trailing entries with code 0 and
    // an empty phrase.
    static constexpr std::array<std::pair<long, std::string_view>, 25> phrases{{
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {204, "No Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {413, "Content Too Large"},
        {422, "Unprocessable Content"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    }};
    const auto* found = std::find_if(phrases.begin(), phrases.end(),
                                     [&](const auto& entry) { return entry.first == statusCode; });
    // 404 gives "Not Found", while a code outside the table, such as 418, gives an empty view.
    return found == phrases.end() ? std::string_view{} : found->second;
}

}  // namespace engine
