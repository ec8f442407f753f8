#pragma once

#include <string>
#include <string_view>

namespace sandbox {

// Text made safe to stand in an HTML element or a quoted attribute.
std::string HtmlEscape(std::string_view text);

// A whole phone-sized page around the body, with the SANDBOX mark on top.
std::string HtmlPage(std::string_view title, std::string_view body);

}  // namespace sandbox
