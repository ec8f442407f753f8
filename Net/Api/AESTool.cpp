/*
 * Encrypts text to Base64 and back with one stored set of AES settings. Text can be read back only
 * with matching settings, and Decipher decodes the Base64 before it decrypts.
 */
#include "Net/Api/AESTool.h"

#include <utility>

#include "Engine/Crypto/Base64.h"

AESTool::AESTool(std::string key, std::string iv, engine::CipherMode model,
                 engine::CipherPadding padding)
    : Key(std::move(key)), IV(std::move(iv)), Model(model), Padding(padding) {}

std::string AESTool::Encrypt(std::string_view plain) const {
    return engine::Base64::Encode(engine::Aes::Encrypt({Key, IV, Model, Padding}, plain));
}

std::string AESTool::Decipher(std::string_view base64Text) const {
    return engine::Aes::Decrypt({Key, IV, Model, Padding},
                                engine::Base64::DecodeOrThrow(base64Text));
}
