/*
 * Decides whether a request may be sent and hands back its parsed URL when it may. URL, method,
 * time-out, headers and form are checked in that order, and the first problem found is returned as
 * text. The caller's url is written only once every check has passed.
 */
#include "Engine/Http/HttpRequestCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "Engine/Http/HttpUrl.h"

namespace engine {
namespace {

// RFC 9110 token characters: method and header names may hold nothing else.
bool IsToken(std::string_view text) {
    static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        // isalnum is undefined for negative values, which a plain char above 0x7F can be.
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || extra.find(c) != std::string_view::npos;
    });
}

bool HasLineBreakOrNul(std::string_view text) {
    // The explicit length of 3 keeps the NUL in the search set; a bare literal would end before
    // it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string CheckHeaders(const HttpRequest& request) {
    for (const auto& [name, value] : request.headers) {
        if (!IsToken(name))
            return "invalid header name '" + name + "'";
        if (HasLineBreakOrNul(value))
            return "header '" + name + "' holds a line break or NUL";
    }
    return {};
}

std::string CheckForm(const HttpRequest& request) {
    // Tests whether a raw body is present, so even an empty one conflicts with form fields.
    if (!request.form.empty() && request.rawBody)
        return "a request carries either form fields or a raw body, not both";
    for (const auto& field : request.form)
        if (HasLineBreakOrNul(field.fileName) || HasLineBreakOrNul(field.contentType))
            return "form field '" + field.name + "' has a line break in its file name or type";
    return {};
}

}  // namespace

std::string HttpRequestCheck(const HttpRequest& request, std::optional<HttpUrl>& url) {
    std::string problem;
    std::optional<HttpUrl> checked = HttpUrl::Parse(request.url, problem);
    if (!checked)
        return problem;
    if (!IsToken(request.method))
        return "invalid method '" + request.method + "'";
    // NaN compares false with 0 and infinity is above it, so isfinite has to catch both.
    if (!std::isfinite(request.timeoutSeconds) || request.timeoutSeconds <= 0)
        return "the time-out must be a positive number of seconds";
    problem = CheckHeaders(request);
    if (problem.empty())
        problem = CheckForm(request);
    if (problem.empty())
        url = std::move(checked);
    return problem;
}

}  // namespace engine
