// Ciphertext from outside: the message envelope (AESDecrypt and its byte-level siblings) and
// the caller-keyed AESTool, which deciphers the checkout helpers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Engine/Core/Log.h"
#include "Engine/Crypto/CryptoError.h"
#include "FuzzCheck.h"
#include "Net/Api/AESTool.h"
#include "Net/Api/AESUtils.h"

namespace {

// Keys of each valid length and one of none, so the length checks are reached as well.
constexpr std::string_view kKeys[] = {"0123456789abcdef", "0123456789abcdef01234567",
                                      "0123456789abcdef0123456789abcdef", "short"};
constexpr std::string_view kIvs[] = {"fedcba9876543210", "iv-too-short"};

template <class Operation>
void ExpectCleanFailure(Operation operation) {
    try {
        operation();
    } catch (const engine::CryptoError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string_view key = kKeys[choice % 4];

    ExpectCleanFailure([&] { AESUtils::AESDecrypt(key, text); });
    ExpectCleanFailure([&] { AESUtils::AESDecryptBytes(key, text); });
    ExpectCleanFailure([&] { AESUtils::AesDecrypt2(key, text); });

    const AESTool tool(std::string(key), std::string(kIvs[(choice >> 2) % 2]),
                       (choice & 8) ? engine::CipherMode::ECB : engine::CipherMode::CBC,
                       (choice & 16) ? engine::CipherPadding::None : engine::CipherPadding::PKCS7);
    ExpectCleanFailure([&] { tool.Decipher(text); });

    // What the sending side enciphers reads back as it was.
    if (choice % 4 != 3) {
        FUZZ_CHECK(AESUtils::AESDecrypt(key, AESUtils::AESEncrypt(key, text)) == text);
        if (tool.Padding == engine::CipherPadding::PKCS7 && tool.IV.size() == 16)
            FUZZ_CHECK(tool.Decipher(tool.Encrypt(text)) == text);
    }
    return 0;
}
