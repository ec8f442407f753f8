/*
 * Parses the command line and runs the game headless or in a window. The exit code is 2 for bad
 * arguments, 1 for a std::exception, otherwise the run's own.
 */
#include <exception>
#include <iostream>

#include "App/CommandLine.h"

int main(int argc, char** argv) {
    CommandLine args;
    if (CommandResult parsed = ParseCommandLine(argc, argv, args); !parsed) {
        std::cerr << "error: " << parsed.problem() << '\n' << kUsage;
        return 2;
    }
    try {
        return args.headless ? RunHeadless(args) : RunWindow(args);
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return 1;
    }
}
