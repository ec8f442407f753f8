/*
 * Computes digests with OpenSSL's one-shot EVP_Digest. Each algorithm object sits in a
 * function-local static, resolved on first use under C++'s thread-safe initialisation, so later
 * calls go straight to hashing. A failed computation raises CryptoError, so no caller receives a
 * partial digest.
 */
#include "Engine/Crypto/Digest.h"

#include <openssl/evp.h>

#include <memory>

#include "Engine/Crypto/CryptoError.h"

namespace engine {

namespace {

std::string Hex(const unsigned char* bytes, unsigned length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned i = 0; i < length; ++i) {
        // High half first, so byte 0x4F becomes "4f".
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::string DigestHex(const EVP_MD* kind, std::string_view data) {
    // Room for the largest digest OpenSSL supports; length receives the real size, 16 for MD5 or
    // 20 for SHA-1.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, kind, nullptr) != 1)
        throw CryptoError("the digest could not be computed");
    return Hex(digest, length);
}

// Fetched once: handed the legacy EVP_sha1() and the like, every digest looks its algorithm up
// again under the library's global lock, where the sandbox's server threads queue.
const EVP_MD* Fetched(const char* name, const EVP_MD* legacy) {
    // The result is not freed here, because the callers' statics keep it for the life of the
    // process. A null fetch falls back to the legacy object.
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, name, nullptr);
    return fetched ? fetched : legacy;
}

}  // namespace

std::string Digest::Sha1Hex(std::string_view data) {
    static const EVP_MD* const kind = Fetched("SHA1", EVP_sha1());
    return DigestHex(kind, data);
}
std::string Digest::Md5Hex(std::string_view data) {
    static const EVP_MD* const kind = Fetched("MD5", EVP_md5());
    return DigestHex(kind, data);
}
std::string Digest::Sha256Hex(std::string_view data) {
    const auto digest = Sha256(data);
    return Hex(digest.data(), static_cast<unsigned>(digest.size()));
}
std::array<unsigned char, 32> Digest::Sha256(std::string_view data) {
    static const EVP_MD* const kind = Fetched("SHA256", EVP_sha256());
    std::array<unsigned char, 32> digest{};
    // No length is requested: SHA-256 fills exactly the 32 bytes of the array.
    if (EVP_Digest(data.data(), data.size(), digest.data(), nullptr, kind, nullptr) != 1)
        throw CryptoError("the digest could not be computed");
    return digest;
}

}  // namespace engine
