#pragma once

#include <array>
#include <string>
#include <string_view>

namespace engine {

// Message digests as lower-case hex text, the form signatures travel in, and SHA-256 as bytes.
class Digest {
  public:
    static std::string Sha1Hex(std::string_view data);
    static std::string Md5Hex(std::string_view data);
    static std::string Sha256Hex(std::string_view data);
    // The 32 bytes themselves, for callers that keep many digests and compare them.
    static std::array<unsigned char, 32> Sha256(std::string_view data);
};

}  // namespace engine
