#include <iostream>

#include "App/CommandLine.h"

// Stand-in until the board can be played by the bot.
int RunBot(ScriptRunner&, double) {
    std::cerr << "error: --bot needs the playable board, which this build does not have yet\n";
    return 2;
}
