#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Bytes from the system's cryptographic generator, for IVs, keys and nonces. Never seeded by the
// game's shared generator: a seeded run repeats its play, not its secrets.
class SecureRandom {
  public:
    static std::string Bytes(size_t count);
    // count characters drawn from the alphabet without bias.
    static std::string Text(size_t count, std::string_view alphabet);
};

}  // namespace engine
