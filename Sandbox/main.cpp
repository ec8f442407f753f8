// coinstack-sandbox: the game backend, the pay center and the checkout pages on 127.0.0.1, for
// a game started with the --deployment file this program writes.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "Sandbox/SandboxKeys.h"
#include "Sandbox/SandboxServer.h"

namespace {

constexpr const char* kUsage =
    "usage: coinstack-sandbox [--port N] [--data-dir DIR] [--keys FILE] [--fault RULE]...\n"
    "  RULE is PATH:KIND[=VALUE][*COUNT], e.g. client/orders/query:status=500*1\n";

struct Arguments {
    int port = 0;
    std::filesystem::path dataDir;
    std::filesystem::path keys;
    std::vector<std::string> faults;
};

// The same folder the game keeps its embedded sandbox in, so both find the same orders.
std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "coinstack" / "sandbox";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "coinstack" / "sandbox";
    return std::filesystem::current_path() / "coinstack-data" / "sandbox";
}

// Every option takes a value, so the arguments are read in pairs.
std::string Parse(int argc, char** argv, Arguments& out) {
    for (int i = 1; i < argc; i += 2) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : "";
        if (arg == "--port") {
            char* end = nullptr;
            const long port = hasValue ? std::strtol(value.c_str(), &end, 10) : -1;
            if (!hasValue || *end != '\0' || port < 0 || port > 65535)
                return "--port needs a number from 0 to 65535";
            out.port = static_cast<int>(port);
        } else if (arg == "--data-dir" || arg == "--keys" || arg == "--fault") {
            if (!hasValue || value.empty())
                return std::string(arg) + " needs a value";
            if (arg == "--data-dir")
                out.dataDir = value;
            else if (arg == "--keys")
                out.keys = value;
            else
                out.faults.push_back(value);
        } else {
            return "unknown argument '" + std::string(arg) + "'";
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (std::string problem = Parse(argc, argv, args); !problem.empty()) {
        std::cerr << "error: " << problem << '\n' << kUsage;
        return 2;
    }
    if (args.dataDir.empty())
        args.dataDir = DefaultDataDir();
    if (args.keys.empty())
        args.keys = args.dataDir / "keys.json";
    // Blocked before the server's threads start, so only the wait below receives them.
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGINT);
    sigaddset(&quit, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quit, nullptr);
    try {
        sandbox::Keys keys = sandbox::LoadOrDrawKeys(args.keys);
        sandbox::SandboxServer server(
            {.dataDir = args.dataDir, .keys = keys, .port = args.port, .faults = args.faults});
        sandbox::WriteKeysFile(args.keys, keys, server.BaseUrl());
        std::cout << server.BaseUrl() << std::endl;
        int signal = 0;
        sigwait(&quit, &signal);
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
