#include "App/CommandLine.h"

#include <string_view>

#include "App/Headless/ScriptRunner.h"

GameOptions OptionsOf(const CommandLine& args) {
    GameOptions options;
    options.dataDir = args.dataDir;
    options.seed = args.seed;
    options.deployment = args.deployment;
    options.webView = args.webView;
    options.browser = args.browser;
    return options;
}

std::string ParseCommandLine(int argc, char** argv, CommandLine& out) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string& into) -> bool {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--data-dir") {
            if (!value(text) || text.empty())
                return "--data-dir needs a folder";
            out.dataDir = text;
        } else if (arg == "--seed") {
            long long seed;
            if (!value(text) || !ParseInt(text, seed))
                return "--seed needs a whole number";
            out.seed = static_cast<uint64_t>(seed);
        } else if (arg == "--script") {
            if (!value(out.script) || out.script.empty())
                return "--script needs a file or -";
        } else if (arg == "--deployment") {
            if (!value(text) || text.empty())
                return "--deployment needs a file";
            out.deployment = text;
        } else if (arg == "--bot") {
            double seconds;
            if (!value(text) || !ParseDouble(text, seconds) || seconds < 0)
                return "--bot needs seconds of game time";
            out.botSeconds = seconds;
        } else if (arg == "--no-webview") {
            out.webView = false;
        } else if (arg == "--browser") {
            if (!value(out.browser) || out.browser.empty())
                return "--browser needs a program";
        } else {
            return "unknown argument '" + std::string(arg) + "'";
        }
    }
    return {};
}
