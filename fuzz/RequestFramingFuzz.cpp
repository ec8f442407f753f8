// Bytes as a caller sends them to the sandbox's front: where a request ends, or why it is
// refused, must hold for any input; and text is told valid UTF-8 or made so.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Engine/Core/Log.h"
#include "FuzzCheck.h"
#include "Sandbox/RequestFraming.h"
#include "Sandbox/Wire.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view received(reinterpret_cast<const char*>(data), size);
    // Small caps, so the fuzzer reaches them.
    const sandbox::FramingLimits limits{.maxHeadBytes = 512, .maxBodyBytes = 256};
    const auto framing = sandbox::FrameRequest(received, limits);
    using State = sandbox::Framing::State;
    if (framing.state == State::Complete) {
        FUZZ_CHECK(framing.length > 0 && framing.length <= received.size());
        // The request alone frames the same; cut short by a byte it is not whole.
        const std::string_view request = received.substr(0, framing.length);
        const auto alone = sandbox::FrameRequest(request, limits);
        FUZZ_CHECK(alone.state == State::Complete && alone.length == framing.length);
        FUZZ_CHECK(sandbox::FrameRequest(request.substr(0, request.size() - 1), limits).state !=
                   State::Complete);
    }
    if (framing.state == State::Refused) {
        FUZZ_CHECK(framing.status == 400 || framing.status == 413 || framing.status == 431);
        FUZZ_CHECK(!framing.reason.empty());
    }

    const std::string valid = sandbox::ToValidUtf8(received);
    FUZZ_CHECK(sandbox::IsUtf8(valid));
    FUZZ_CHECK((valid == received) == sandbox::IsUtf8(received));
    return 0;
}
