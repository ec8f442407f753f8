#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "App/GameHost.h"

class ScriptRunner;

struct CommandLine {
    bool headless = false;
    std::filesystem::path dataDir;
    std::optional<uint64_t> seed;
    std::string script;
    std::optional<std::filesystem::path> deployment;
    double botSeconds = 0;
    bool webView = true;
    std::string browser;
    // The window session is written here as a headless script.
    std::optional<std::filesystem::path> record;
};

inline constexpr const char* kUsage =
    "usage: coinstack [--headless] [--data-dir DIR] [--seed N] [--script FILE|-]\n"
    "                 [--deployment FILE] [--bot SECONDS] [--no-webview]\n"
    "                 [--browser PROGRAM] [--record FILE]\n";

// The game's options the command line asks for (on the manual clock).
GameOptions OptionsOf(const CommandLine& args);

// Fails with what is wrong with the arguments.
CommandResult ParseCommandLine(int argc, char** argv, CommandLine& out);

// Plays legal random actions for that much game time, then prints a final dump.
int RunBot(ScriptRunner& runner, double seconds);
// Runs the script (and the bot) headless on the manual clock.
int RunHeadless(const CommandLine& args);
// Plays the built-in demo script headless, in a data folder of its own.
int RunDemo(const CommandLine& args);
// Opens the window (or, without a display, says so and plays the demo).
int RunWindow(const CommandLine& args);
