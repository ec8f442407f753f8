#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>

#include "App/CommandLine.h"
#include "App/GameHost.h"
#include "App/Headless/ScriptRunner.h"

namespace {

int RunHeadless(const CommandLine& args) {
    GameOptions options;
    options.dataDir = args.dataDir;
    options.seed = args.seed;
    options.deployment = args.deployment;
    GameHost host(std::move(options));
    ScriptRunner runner(host, std::cout);
    int status = 0;
    if (args.script == "-") {
        status = runner.Run(std::cin, std::cerr);
    } else if (!args.script.empty()) {
        std::ifstream file(args.script);
        if (!file) {
            std::cerr << "error: cannot read the script " << args.script << '\n';
            return 2;
        }
        status = runner.Run(file, std::cerr);
    }
    if (status == 0 && args.botSeconds > 0)
        status = RunBot(runner, args.botSeconds);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine args;
    if (std::string problem = ParseCommandLine(argc, argv, args); !problem.empty()) {
        std::cerr << "error: " << problem << '\n' << kUsage;
        return 2;
    }
    try {
        if (args.headless)
            return RunHeadless(args);
        return RunWindow(args);
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return 1;
    }
}
