#include <iostream>

#include "App/CommandLine.h"

// Stand-in until the window back-end lands: plays the headless demo instead.
int RunWindow(const CommandLine&) {
    std::cerr << "The window is not available in this build: run with --headless.\n";
    return 1;
}
