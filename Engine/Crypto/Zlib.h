#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// zlib streams (RFC 1950: header, deflate data, Adler-32 trailer).
class Zlib {
  public:
    static constexpr int kDefaultLevel = 6;
    // What a hostile stream may inflate to before the inflation stops with an error.
    static constexpr size_t kDefaultInflateCap = 16u << 20;

    static std::string Compress(std::string_view bytes, int level = kDefaultLevel);
    // Raises CryptoError for data that is not one whole zlib stream, or whose output would pass
    // the cap.
    static std::string Decompress(std::string_view stream, size_t cap = kDefaultInflateCap);
};

}  // namespace engine
