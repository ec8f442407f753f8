#pragma once

#include <string>

#include "Engine/Http/HttpRequest.h"

namespace engine {

// Why the request must not go on the wire (empty when it may). Runs before anything is sent, so
// a refused URL never reaches name resolution and a CR/LF in a header can never split the request.
std::string HttpRequestCheck(const HttpRequest& request);

}  // namespace engine
