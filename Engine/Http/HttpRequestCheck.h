#pragma once

#include <optional>
#include <string>

#include "Engine/Http/HttpRequest.h"
#include "Engine/Http/HttpUrl.h"

namespace engine {

// Why the request must not go on the wire (empty when it may). Runs before anything is sent, so
// a refused URL never reaches name resolution and a CR/LF in a header can never split the request.
// A request that may go gets its checked URL in `url`, so the transfer never parses it again.
std::string HttpRequestCheck(const HttpRequest& request, std::optional<HttpUrl>& url);

}  // namespace engine
