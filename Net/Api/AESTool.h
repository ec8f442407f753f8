#pragma once

#include <string>
#include <string_view>

#include "Engine/Crypto/Aes.h"

// An AES transform with a caller-chosen key, IV, mode and padding, the key and IV taken as the
// UTF-8 bytes of their texts. Errors are engine::CryptoError.
class AESTool {
  public:
    std::string Key;
    std::string IV;
    engine::CipherMode Model = engine::CipherMode::CBC;
    engine::CipherPadding Padding = engine::CipherPadding::PKCS7;

    AESTool(std::string key, std::string iv, engine::CipherMode model,
            engine::CipherPadding padding);

    // Base64 of the ciphertext of the text's bytes.
    std::string Encrypt(std::string_view plain) const;
    // The plain text of a Base64 ciphertext.
    std::string Decipher(std::string_view base64Text) const;
};
