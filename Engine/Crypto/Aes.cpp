/*
 * Encrypts and decrypts byte strings with AES through OpenSSL's EVP interface. Both public calls
 * share Run, which differs between them in the direction flag and the error text. Run picks the
 * cipher, checks the IV, sets up the context, processes the whole input in one update and trims
 * the output to the bytes written.
 */
#include "Engine/Crypto/Aes.h"

#include <openssl/evp.h>

#include <memory>

#include "Engine/Crypto/CryptoError.h"

namespace engine {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const EVP_CIPHER* CipherFor(size_t keyLength, CipherMode mode) {
    const bool cbc = mode == CipherMode::CBC;
    switch (keyLength) {
        case 16:
            return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
        case 24:
            return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
        case 32:
            return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
        default:
            throw CryptoError("an AES key must be 16, 24 or 32 bytes long");
    }
}

std::string Run(const Aes::Setup& setup, std::string_view input, bool encrypt) {
    const EVP_CIPHER* cipher = CipherFor(setup.key.size(), setup.mode);
    // OpenSSL receives a bare pointer without a length, so a shorter IV would be read past its
    // end.
    if (setup.mode == CipherMode::CBC && setup.iv.size() != Aes::kBlock)
        throw CryptoError("an AES IV must be 16 bytes long");
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const auto* key = reinterpret_cast<const unsigned char*>(setup.key.data());
    const auto* iv = setup.mode == CipherMode::CBC
                         ? reinterpret_cast<const unsigned char*>(setup.iv.data())
                         : nullptr;
    if (!context ||
        EVP_CipherInit_ex(context.get(), cipher, nullptr, key, iv, encrypt ? 1 : 0) != 1)
        throw CryptoError("the AES cipher could not be set up");
    EVP_CIPHER_CTX_set_padding(context.get(), setup.padding == CipherPadding::PKCS7 ? 1 : 0);
    // One spare block holds the padding: 16 plain bytes under PKCS7 become 32, and 20 also become
    // 32.
    std::string out(input.size() + Aes::kBlock, '\0');
    int written = 0;
    int tail = 0;
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(context.get(), target, &written,
                         reinterpret_cast<const unsigned char*>(input.data()),
                         int(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), target + written, &tail) != 1)
        throw CryptoError(encrypt ? "the AES encryption failed"
                                  : "the AES ciphertext is corrupt or its padding is wrong");
    // Decrypting those 32 bytes back to 20, the update writes 16 and holds back the last block;
    // the final call checks its padding and writes 4.
    out.resize(size_t(written + tail));
    return out;
}

}  // namespace

std::string Aes::Encrypt(const Setup& setup, std::string_view plain) {
    return Run(setup, plain, true);
}

std::string Aes::Decrypt(const Setup& setup, std::string_view cipher) {
    return Run(setup, cipher, false);
}

}  // namespace engine
