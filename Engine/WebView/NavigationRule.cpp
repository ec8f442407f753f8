/*
 * Judges an address by whether the HTTP client's parser accepts it.
 */
#include "Engine/WebView/NavigationRule.h"

#include "Engine/Http/HttpUrl.h"

namespace engine {

std::string NavigationRule::Refusal(const std::string& url) {
    if (url == "about:blank")
        return {};
    std::string problem;
    if (HttpUrl::Parse(url, problem))
        return {};
    // Never empty, since that would mean allowed.
    return problem.empty() ? "refused" : problem;
}

}  // namespace engine
