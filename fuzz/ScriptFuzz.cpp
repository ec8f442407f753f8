// Script text against the headless runner: every line either runs or stops the script with a
// message, on a fresh game each time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "App/GameHost.h"
#include "App/Headless/GameCommands.h"
#include "App/Headless/NetCommands.h"
#include "App/Headless/ScriptRunner.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/SettingsStore.h"
#include "FuzzCheck.h"
#include "FuzzFolder.h"

namespace {

FuzzFolder* folder = nullptr;

bool StartsWith(std::string_view line, std::string_view word) {
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line.substr(first).starts_with(word);
}

// Lines that would write where the script names (a screenshot path) go, and long runs of time
// are cut to a few frames, so each input stays inside the folder and runs in milliseconds.
std::string Tamed(std::string_view text) {
    std::string script;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (StartsWith(line, "screenshot"))
            continue;
        if (StartsWith(line, "frames") || StartsWith(line, "wait") || StartsWith(line, "settle"))
            line = StartsWith(line, "wait") ? "wait 0.1" : "frames 5";
        script.append(line).push_back('\n');
    }
    return script;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    folder = new FuzzFolder;
    std::atexit([] { delete folder; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::filesystem::remove_all(folder->Data());
    GameOptions options;
    options.dataDir = folder->Data();
    options.seed = 1;
    options.deployment = folder->Deployment();
    GameHost host(options);
    std::ostringstream out;
    std::ostringstream errors;
    ScriptRunner runner(host, out);
    AddGameCommands(runner);
    AddNetCommands(runner);
    std::istringstream script(Tamed(std::string_view(reinterpret_cast<const char*>(data), size)));
    const int status = runner.Run(script, errors);
    // A script that stops says why.
    FUZZ_CHECK(status == 0 || (status == 2 && !errors.str().empty()));
    host.settings().Flush();
    return 0;
}
