#include "Sandbox/Signatures.h"

#include <openssl/crypto.h>

#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/Digest.h"

namespace sandbox {
namespace {

constexpr const char* kSignature = "signature";

std::string EscapeAmpersands(const std::string& value) {
    std::string out;
    for (char c : value)
        out += c == '&' ? std::string("%26") : std::string(1, c);
    return out;
}

}  // namespace

std::string BackendSignature(const Params& params, const std::string& authKey, bool isGet) {
    std::string base;
    for (const Param* param : SortedByKey(params)) {
        const auto& [key, value] = *param;
        if (key == kSignature || key == "file")
            continue;
        if (!base.empty())
            base += '&';
        const bool picture = isGet && key.find("picture") != std::string::npos;
        base += key + "=" + (picture ? EscapeAmpersands(value) : value);
    }
    return engine::Digest::Sha1Hex(base + authKey);
}

std::string EnvelopeSignature(const std::string& encrypted, const std::string& timestamp,
                              const std::string& authKey) {
    return engine::Digest::Sha1Hex("encrypted=" + encrypted + "&timestamp=" + timestamp + authKey);
}

std::string PayCenterSignature(const Params& params, const std::string& appSecret) {
    std::string base;
    for (const Param* param : SortedByKey(params)) {
        const auto& [key, value] = *param;
        if (key == kSignature)
            continue;
        base += engine::Base64::Encode(key);
        base += engine::Base64::Encode(value);
        base += '&';
    }
    return engine::Digest::Md5Hex(base + appSecret);
}

bool SameSignature(const std::string& expected, const std::string& received) {
    // The length test comes first because CRYPTO_memcmp reads the same number of bytes from both
    // sides.
    return expected.size() == received.size() &&
           CRYPTO_memcmp(expected.data(), received.data(), expected.size()) == 0;
}

}  // namespace sandbox
