// Compressed replies: zlib streams as they come off the wire, and as Base64 text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Engine/Core/Log.h"
#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/CryptoError.h"
#include "Engine/Crypto/Zlib.h"
#include "FuzzCheck.h"
#include "Util/HelperFuncs.h"

namespace {

// Small enough that a hostile stream reaches the cap within a fuzzing step.
constexpr size_t kCap = 1u << 16;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::string inflated = engine::Zlib::Decompress(bytes, kCap);
        FUZZ_CHECK(inflated.size() <= kCap);
    } catch (const engine::CryptoError&) {
    }
    try {
        HelperFuncs::ZipDecompress(bytes);
    } catch (const engine::CryptoError&) {
    }
    try {
        HelperFuncs::ZipDecompress(engine::Base64::Encode(bytes));
    } catch (const engine::CryptoError&) {
    }
    // The sending side's streams always read back.
    FUZZ_CHECK(HelperFuncs::ZipDecompress(HelperFuncs::ZipCompress(bytes)) == bytes);
    return 0;
}
