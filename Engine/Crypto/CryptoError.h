#pragma once

#include <stdexcept>

namespace engine {

// Raised by the cipher, digest and stream wrappers for a bad key or IV length, text that is not
// Base64, a ciphertext that does not decrypt, a stream that does not inflate or one that inflates
// past its cap. Callers that must not stop catch it; the others let it end their operation.
class CryptoError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
