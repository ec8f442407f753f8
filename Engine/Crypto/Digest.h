#pragma once

#include <string>
#include <string_view>

namespace engine {

// Message digests as lower-case hex text, the form signatures travel in.
class Digest {
  public:
    static std::string Sha1Hex(std::string_view data);
    static std::string Md5Hex(std::string_view data);
    static std::string Sha256Hex(std::string_view data);
};

}  // namespace engine
