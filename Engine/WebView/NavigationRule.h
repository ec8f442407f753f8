#pragma once

#include <string>

namespace engine {

// Where a web view may go, whoever sends it there (the game, a script of the page, a redirect, a
// tapped link, a frame): https anywhere, plain http only to this machine, and the blank page.
// It is the HTTP client's rule: a checkout page on plain http from the open network can be read
// and changed on its way.
class NavigationRule {
  public:
    // Empty when the address may be loaded, otherwise why it may not.
    static std::string Refusal(const std::string& url);
};

}  // namespace engine
