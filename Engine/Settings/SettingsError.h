#pragma once

#include <stdexcept>

namespace engine {

// Thrown when the settings file cannot be placed or written at all; the message names the path
// so the caller can print it and exit cleanly.
class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
