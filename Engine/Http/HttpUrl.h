#pragma once

#include <optional>
#include <string>

namespace engine {

// A URL the client agreed to fetch. Checking goes through libcurl's own parser and the text kept
// is what that parser produced, so the host that was judged is the host that gets contacted.
class HttpUrl {
  public:
    // Refuses (nullopt, with `problem` filled) malformed URLs, schemes other than http and https,
    // and plain http to anything but a loopback host.
    static std::optional<HttpUrl> Parse(const std::string& text, std::string& problem);

    // 127.0.0.0/8, localhost and [::1]; `host` as libcurl reports it (IPv6 in brackets).
    static bool IsLoopbackHost(const std::string& host);

    // The URL without credentials, query or fragment: fit for a log line.
    static std::string Redacted(const std::string& text);

    // Adds already-encoded name=value pairs to the query, after any query the URL had.
    std::optional<HttpUrl> WithQuery(const std::string& encodedPairs) const;

    const std::string& Text() const { return text_; }

  private:
    explicit HttpUrl(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace engine
