#pragma once

#include <string>
#include <string_view>

#include "Engine/Crypto/Aes.h"

// AES-CBC under a text key, carried as Base64 of a fresh IV followed by the ciphertext. The key
// is the UTF-8 bytes of its text (16, 24 or 32 bytes). Errors (key length, Base64, a ciphertext
// that does not decrypt) are engine::CryptoError and end the caller's operation.
class AESUtils {
  public:
    static constexpr engine::CipherMode cipherMode = engine::CipherMode::CBC;

    static std::string AESEncrypt(std::string_view key, std::string_view plain);
    static std::string AESDecrypt(std::string_view key, std::string_view base64Text);
    static std::string AESDecryptBytes(std::string_view key, std::string_view base64Text);
    // The same envelope with the cipher's own padding removal, as bytes of the Base64 text.
    static std::string AesEncrypt2(std::string_view key, std::string_view data);
    static std::string AesDecrypt2(std::string_view key, std::string_view base64Text);
};
