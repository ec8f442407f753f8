#include "Net/Api/HttpErrorText.h"

std::string HttpErrorText::ToRequestErrorString(const engine::HttpResponse& response) {
    // The client keeps no stack trace of a failure, so the error is its message alone.
    const std::string error = response.errorText.empty() ? "No Exception" : response.errorText;
    return "result=" + std::string(engine::ToString(response.state)) + ", error=" + error;
}

std::string HttpErrorText::ToHTTPResponseErrorString(const engine::HttpResponse& response) {
    const std::string statusText =
        response.statusText.empty() ? std::string(engine::StandardReasonPhrase(response.statusCode))
                                    : response.statusText;
    return "Request Successfully, but server error. Status Code: " +
           std::to_string(response.statusCode) + "-" + statusText + ", Text: " + response.body;
}
