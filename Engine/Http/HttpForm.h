#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Engine/Http/HttpRequest.h"

namespace engine {

// How form fields travel: URL-encoded while that stays cheap and lossless, multipart otherwise.
class HttpForm {
  public:
    // Text values longer than this many characters are cheaper to send as a part than to
    // percent-escape.
    static constexpr size_t kLongestEscapedValue = 256;

    static bool NeedsMultipart(const std::vector<HttpFormField>& fields);
    // The UTF-8 characters of a text (a byte that is no UTF-8 counts as one).
    static size_t Characters(const std::string& text);

    // name=value pairs joined by '&', both sides percent-escaped.
    static std::string UrlEncoded(const std::vector<HttpFormField>& fields);

    // A MIME body owned by the caller (curl_mime_free), or nullptr when libcurl refuses a part.
    static curl_mime* Multipart(CURL* easy, const std::vector<HttpFormField>& fields);
};

}  // namespace engine
