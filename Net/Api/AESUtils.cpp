/*
 * Packs text into one Base64 string and unpacks it again. Seal puts a newly drawn IV in front of
 * the ciphertext and Open cuts the decoded bytes at the same place, so both must use Aes::kBlock
 * as the IV length. The encrypting methods share Seal, while the decrypting ones share Open and
 * differ in who removes the padding.
 */
#include "Net/Api/AESUtils.h"

#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/CryptoError.h"
#include "Engine/Crypto/SecureRandom.h"

namespace {

using engine::Aes;

struct Sealed {
    std::string iv;
    std::string cipher;
};

Sealed Open(std::string_view base64Text) {
    std::string decoded = engine::Base64::DecodeOrThrow(base64Text);
    // The smallest accepted input is one block of IV and one of ciphertext, so plain.back() in
    // AESDecryptBytes has a byte to read.
    if (decoded.size() < 2 * Aes::kBlock)
        throw engine::CryptoError("the ciphertext is shorter than an IV and one block");
    return {decoded.substr(0, Aes::kBlock), decoded.substr(Aes::kBlock)};
}

std::string Seal(std::string_view key, std::string_view plain) {
    const std::string iv = engine::SecureRandom::Bytes(Aes::kBlock);
    return engine::Base64::Encode(iv + Aes::Encrypt({key, iv}, plain));
}

}  // namespace

std::string AESUtils::AESEncrypt(std::string_view key, std::string_view plain) {
    return Seal(key, plain);
}

std::string AESUtils::AESDecrypt(std::string_view key, std::string_view base64Text) {
    return AESDecryptBytes(key, base64Text);
}

std::string AESUtils::AESDecryptBytes(std::string_view key, std::string_view base64Text) {
    const Sealed sealed = Open(base64Text);
    std::string plain =
        Aes::Decrypt({key, sealed.iv, cipherMode, engine::CipherPadding::None}, sealed.cipher);
    // The padding is stripped by its last byte's count; a count no padding can have (a wrong
    // key gives noise) is an error rather than a cut past the start of the text.
    const auto n = static_cast<unsigned char>(plain.back());
    if (n == 0 || n > Aes::kBlock)
        throw engine::CryptoError("the decrypted text does not end in PKCS#7 padding");
    // With 32 decrypted bytes and a last byte of 5, 27 remain; a one-block text that is all
    // padding becomes empty.
    plain.resize(plain.size() - n);
    return plain;
}

std::string AESUtils::AesEncrypt2(std::string_view key, std::string_view data) {
    return Seal(key, data);
}

std::string AESUtils::AesDecrypt2(std::string_view key, std::string_view base64Text) {
    const Sealed sealed = Open(base64Text);
    return Aes::Decrypt({key, sealed.iv}, sealed.cipher);
}
