#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Support/TempDir.h"

// Runs the game binary as a child process with a script on its standard input and collects
// what it printed and how it ended.
struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> OutLines() const;
};

ProcessResult RunGame(const std::vector<std::string>& args, const std::string& script);
