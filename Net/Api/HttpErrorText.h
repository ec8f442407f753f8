#pragma once

#include <string>

#include "Engine/Http/HttpResponse.h"

// The texts the transports give for an exchange that failed.
class HttpErrorText {
  public:
    // "result=STATE, error=..." for an exchange that did not finish.
    static std::string ToRequestErrorString(const engine::HttpResponse& response);
    // The status, its text and the body of an answer that is not a success.
    static std::string ToHTTPResponseErrorString(const engine::HttpResponse& response);
};
