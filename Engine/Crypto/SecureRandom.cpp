/*
 * Draws bytes from OpenSSL's random generator and turns them into text over a chosen alphabet,
 * raising CryptoError when the generator fails.
 */
#include "Engine/Crypto/SecureRandom.h"

#include <openssl/rand.h>

#include <string_view>

#include "Engine/Crypto/CryptoError.h"

namespace engine {

std::string SecureRandom::Bytes(size_t count) {
    std::string out(count, '\0');
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(count)) != 1)
        throw CryptoError("the secure random generator failed");
    return out;
}

std::string SecureRandom::Text(size_t count, std::string_view alphabet) {
    if (alphabet.empty() || alphabet.size() > 256)
        throw CryptoError("a random text needs an alphabet of 1 to 256 characters");
    // Bytes at or above the largest multiple of the alphabet's size are drawn again.
    const unsigned limit = 256 - 256 % unsigned(alphabet.size());
    std::string out;
    out.reserve(count);
    // With 62 characters the limit is 248, so bytes 248 to 255 are dropped and each round asks for
    // as many bytes as are still missing.
    while (out.size() < count)
        for (unsigned char b : Bytes(count - out.size()))
            if (b < limit && out.size() < count)
                out += alphabet[b % alphabet.size()];
    return out;
}

}  // namespace engine
