/*
 * Converts between bytes and Base64 text with OpenSSL's block functions. Decoding drops
 * whitespace, checks what is left strictly and only then calls OpenSSL; the padding counted by the
 * check is needed again afterwards to cut the output to its true length.
 */
#include "Engine/Crypto/Base64.h"

#include <openssl/evp.h>

#include "Engine/Crypto/CryptoError.h"

namespace engine {

namespace {

constexpr const char* kSpaces = " \t\r\n";

bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// EVP_DecodeBlock accepts whitespace and stray padding, so the text is checked first.
size_t PaddingOfStrictText(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::string_view::npos;
    size_t padding = 0;
    while (padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    // Text made only of "=" ends here too: "====" counts four.
    if (padding > 2)
        return std::string_view::npos;
    for (size_t i = 0; i + padding < text.size(); ++i)
        if (!IsAlphabet(text[i]))
            return std::string_view::npos;
    return padding;
}

}  // namespace

std::string Base64::Encode(std::string_view bytes) {
    // Each started group of 3 bytes takes 4 characters: 4 bytes give 4 * ((4 + 2) / 3) = 8. The
    // NUL that EVP_EncodeBlock adds lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(written));
    return out;
}

std::optional<std::string> Base64::Decode(std::string_view spaced) {
    // Declared outside the branch because text may view it until the end of the function.
    std::string joined;
    std::string_view text = spaced;
    if (text.find_first_of(kSpaces) != std::string_view::npos) {
        joined.reserve(spaced.size());
        for (char c : spaced)
            if (std::string_view(kSpaces).find(c) == std::string_view::npos)
                joined += c;
        text = joined;
    }
    const size_t padding = PaddingOfStrictText(text);
    if (padding == std::string_view::npos)
        return std::nullopt;
    std::string out(3 * (text.size() / 4), '\0');
    const int written =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (written < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes: "TQ==" yields 3, and taking off 2 leaves the
    // single byte "M".
    out.resize(size_t(written) - padding);
    return out;
}

std::string Base64::DecodeOrThrow(std::string_view text) {
    auto bytes = Decode(text);
    if (!bytes)
        throw CryptoError("the text is not Base64");
    return *std::move(bytes);
}

}  // namespace engine
