#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using HttpRequestId = std::uint64_t;

struct HttpFormField {
    std::string name;
    std::string value;
    bool binary = false;
    std::string fileName;
    std::string contentType;
};

// Form fields go URL-encoded, or as multipart/form-data once a field is binary or a text value
// is too long to be worth escaping; GET and HEAD carry them in the query string instead. A raw
// body is sent as it is, typed only by the request's own Content-Type header.
struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<HttpFormField> form;
    std::optional<std::string> rawBody;
    double timeoutSeconds = 30;
    size_t maxResponseBytes = 4 << 20;
};

}  // namespace engine
