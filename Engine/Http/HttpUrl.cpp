/*
 * Turns text into URLs the client may fetch, with libcurl's URL parser doing the splitting and
 * rebuilding. Parse takes the scheme and host from one parsed handle, judges them, then returns
 * the text written back from that same handle. Redacted and WithQuery parse again, edit parts
 * inside the handle and write it out the same way. Failures come back as nullopt or a fixed
 * marker.
 */
#include "Engine/Http/HttpUrl.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "Engine/Http/CurlLibrary.h"

namespace engine {
namespace {

struct UrlFree {
    void operator()(CURLU* url) const { Curl().url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlFree>;

// c_str() would end at an embedded NUL, so libcurl would judge a shorter address than the caller
// passed; such text gets no handle at all. The code is then CURLUE_MALFORMED_INPUT, as it is when
// the handle cannot be allocated.
UrlHandle ParseHandle(const std::string& text, CURLUcode* code = nullptr) {
    CURLUcode result = CURLUE_MALFORMED_INPUT;
    UrlHandle url(text.find('\0') == std::string::npos ? Curl().url() : nullptr);
    if (url)
        result = Curl().url_set(url.get(), CURLUPART_URL, text.c_str(), 0);
    if (code)
        *code = result;
    return result == CURLUE_OK ? std::move(url) : nullptr;
}

std::optional<std::string> Part(CURLU* url, CURLUPart part) {
    char* value = nullptr;
    if (Curl().url_get(url, part, &value, 0) != CURLUE_OK)
        return std::nullopt;
    // libcurl allocated the string, so it is copied out and given back to libcurl's own free.
    std::string copy(value);
    Curl().free(value);
    return copy;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsLoopbackV6(const std::string& literal) {
    in6_addr address{};
    if (inet_pton(AF_INET6, literal.c_str(), &address) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&address))
        return true;
    // The kernel routes IPv4-mapped 127.x.y.z to the IPv4 loopback.
    return IN6_IS_ADDR_V4MAPPED(&address) && address.s6_addr[12] == 127;
}

}  // namespace

bool HttpUrl::IsLoopbackHost(const std::string& host) {
    const std::string name = Lower(host);
    if (name == "localhost" || name == "localhost.")
        return true;
    // [::1] loses its brackets here, since inet_pton takes only the bare ::1.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']')
        return IsLoopbackV6(name.substr(1, name.size() - 2));
    in_addr address{};
    if (inet_pton(AF_INET, name.c_str(), &address) != 1)
        return false;
    return (ntohl(address.s_addr) >> 24) == 127;
}

std::optional<HttpUrl> HttpUrl::Parse(const std::string& text, std::string& problem) {
    CURLUcode code = CURLUE_OK;
    UrlHandle url = ParseHandle(text, &code);
    if (!url) {
        problem = std::string("malformed URL: ") + Curl().url_strerror(code);
        return std::nullopt;
    }
    const std::string scheme = Lower(Part(url.get(), CURLUPART_SCHEME).value_or(""));
    if (scheme != "http" && scheme != "https") {
        problem = "unsupported URL scheme '" + scheme + "': only http and https are allowed";
        return std::nullopt;
    }
    const std::string host = Part(url.get(), CURLUPART_HOST).value_or("");
    if (scheme == "http" && !IsLoopbackHost(host)) {
        problem = "refused to send plain http to non-loopback host '" + host + "': use https";
        return std::nullopt;
    }
    std::optional<std::string> normalized = Part(url.get(), CURLUPART_URL);
    if (!normalized) {
        problem = "malformed URL";
        return std::nullopt;
    }
    return HttpUrl(std::move(*normalized));
}

std::string HttpUrl::Redacted(const std::string& text) {
    UrlHandle url = ParseHandle(text);
    // Text that cannot be parsed is not echoed, as it could still hold a password.
    if (!url)
        return "<malformed URL>";
    for (CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS, CURLUPART_QUERY,
                           CURLUPART_FRAGMENT})
        Curl().url_set(url.get(), part, nullptr, 0);
    return Part(url.get(), CURLUPART_URL).value_or("<malformed URL>");
}

std::optional<HttpUrl> HttpUrl::WithQuery(const std::string& encodedPairs) const {
    UrlHandle url = ParseHandle(text_);
    // CURLU_APPENDQUERY puts in the & itself: a query x=1 joined with y=2 becomes x=1&y=2. Scheme
    // and host stay as Parse judged them, so they need no second check.
    if (!url || Curl().url_set(url.get(), CURLUPART_QUERY, encodedPairs.c_str(),
                               CURLU_APPENDQUERY) != CURLUE_OK)
        return std::nullopt;
    std::optional<std::string> joined = Part(url.get(), CURLUPART_URL);
    if (!joined)
        return std::nullopt;
    return HttpUrl(std::move(*joined));
}

}  // namespace engine
