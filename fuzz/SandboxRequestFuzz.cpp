// Requests as the sandbox's services read them: the API path, the content type, the query and
// the body, all from outside. The services answer everything, and every answer serialises.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "Engine/Core/Log.h"
#include "FuzzCheck.h"
#include "Sandbox/FaultList.h"
#include "Sandbox/GameBackend.h"
#include "Sandbox/OrderStore.h"
#include "Sandbox/PayCenter.h"
#include "Sandbox/SandboxContext.h"
#include "Sandbox/SandboxKeys.h"
#include "Sandbox/Wire.h"

namespace {

// Declared in the order they are built: the context is made from the order store, and both
// services from that one context.
struct Services {
    std::filesystem::path folder;
    std::unique_ptr<sandbox::OrderStore> orders;
    std::unique_ptr<sandbox::SandboxContext> context;
    std::unique_ptr<sandbox::GameBackend> backend;
    std::unique_ptr<sandbox::PayCenter> payCenter;
};

// Set once at start and not rebuilt between inputs, so the same store and services answer every
// input of the process.
Services* services = nullptr;

void RemoveFolder() {
    if (services)
        std::filesystem::remove_all(services->folder);
}

// The next line of the input, and the rest after it.
std::string_view TakeLine(std::string_view& rest) {
    // Without a newline the whole text is the line and rest becomes empty, so "a\nb" gives "a",
    // then "b", then empty lines. The npos test matters: npos + 1 wraps to 0, and substr(0) would
    // hand out the same text again.
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "sandbox-fuzz-XXXXXX").string();
    // mkdtemp fills in the X's in place, so from here on pattern holds the real folder name.
    if (!mkdtemp(pattern.data()))
        std::abort();
    services = new Services;
    services->folder = pattern;
    std::atexit(RemoveFolder);
    sandbox::Keys keys{"fuzz-app-key", "0123456789abcdef0123456789abcdef", "fuzz-auth-key",
                       "abcdef0123456789"};
    services->orders = std::make_unique<sandbox::OrderStore>(services->folder / "orders.db");
    // The callback returns a constant, so nothing taken from it differs when an input is replayed.
    services->context = std::make_unique<sandbox::SandboxContext>(keys, *services->orders,
                                                                  [] { return 1767225600.0; });
    services->context->SetBaseUrl("http://127.0.0.1:1");
    services->backend = std::make_unique<sandbox::GameBackend>(*services->context);
    services->payCenter = std::make_unique<sandbox::PayCenter>(*services->context);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte steers the run: its low two bits pick the target, 4 sets isGet and 8 is the
    // flag for ParsePairs. For example 13 goes to the pay center (13 % 4 is 1) with both flags
    // set.
    const uint8_t choice = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

    if (choice % 4 == 3) {
        // A fault rule as the test hook receives it.
        std::string problem;
        const auto fault = sandbox::Fault::Parse(std::string(rest), problem);
        // A rule either parses or leaves a message, never both and never neither.
        FUZZ_CHECK(fault.has_value() == problem.empty());
        return 0;
    }
    sandbox::WireRequest request;
    request.isGet = choice & 4;
    // The order of these reads is the input format: three lines, then whatever is left, newlines
    // included, as the body.
    request.api = std::string(TakeLine(rest));
    request.contentType = std::string(TakeLine(rest));
    request.params = sandbox::ParsePairs(TakeLine(rest), (choice & 8) != 0);
    request.body = std::string(rest);

    // Nothing here catches an exception, so one thrown by Handle or Serialise ends the run as a
    // finding too.
    const sandbox::WireReply reply =
        choice % 4 == 0 ? services->backend->Handle(request) : services->payCenter->Handle(request);
    FUZZ_CHECK(reply.status >= 100 && reply.status < 600);
    (void)reply.Serialise();
    return 0;
}
