// Base64 text from outside: the engine's strict decoder and the helpers over it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Engine/Core/Log.h"
#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/CryptoError.h"
#include "FuzzCheck.h"
#include "Util/HelperFuncs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto decoded = engine::Base64::Decode(text);
    if (decoded) {
        // Text the decoder accepts is whole groups once its spaces and line breaks are left
        // out, so its bytes encode to text of that length that reads back as the same bytes.
        std::string joined(text);
        std::erase_if(joined,
                      [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        const std::string again = engine::Base64::Encode(*decoded);
        FUZZ_CHECK(again.size() == joined.size());
        FUZZ_CHECK(engine::Base64::Decode(again) == decoded);
    }
    bool thrown = false;
    try {
        FUZZ_CHECK(engine::Base64::DecodeOrThrow(text) == decoded.value_or(""));
    } catch (const engine::CryptoError&) {
        thrown = true;
    }
    FUZZ_CHECK(thrown == !decoded.has_value());

    FUZZ_CHECK(HelperFuncs::Base64StringToString(text) == decoded);
    // One value per decoded byte, each a byte's value.
    if (const auto ints = HelperFuncs::Base64StringToInt32s(text)) {
        FUZZ_CHECK(decoded && ints->size() == decoded->size());
        for (size_t i = 0; i < ints->size(); ++i)
            FUZZ_CHECK((*ints)[i] == static_cast<unsigned char>((*decoded)[i]));
    } else {
        FUZZ_CHECK(!decoded);
    }

    // Any bytes survive the trip out and back.
    const std::string encoded = HelperFuncs::StringToBase64String(text);
    FUZZ_CHECK(HelperFuncs::Base64StringToString(encoded) == std::string(text));
    return 0;
}
