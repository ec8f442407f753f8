#pragma once

#include <string>
#include <variant>

namespace engine {

// One stored setting. Readers ask for a type and get their default when the key holds another
// one, so a value is never silently reinterpreted.
using SettingValue = std::variant<int, float, std::string>;

}  // namespace engine
