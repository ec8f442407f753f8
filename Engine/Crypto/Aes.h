#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class CipherMode { CBC, ECB };
enum class CipherPadding { PKCS7, None };

// AES over raw bytes. The key's length picks the key size (16, 24 or 32 bytes); the IV is 16
// bytes (ignored in ECB). A wrong length, input that does not fill whole blocks without padding,
// or a ciphertext whose padding is wrong raise CryptoError.
class Aes {
  public:
    struct Setup {
        std::string_view key;
        std::string_view iv;
        CipherMode mode = CipherMode::CBC;
        CipherPadding padding = CipherPadding::PKCS7;
    };
    static std::string Encrypt(const Setup& setup, std::string_view plain);
    static std::string Decrypt(const Setup& setup, std::string_view cipher);
    static constexpr size_t kBlock = 16;
};

}  // namespace engine
