#include <fstream>
#include <iostream>
#include <sstream>

#include "App/CommandLine.h"
#include "App/GameHost.h"
#include "App/Headless/GameCommands.h"
#include "App/Headless/NetCommands.h"
#include "App/Headless/ScriptRunner.h"

namespace {

// What `make run` plays where no window can open: the first moves of a new game.
constexpr const char* kDemoScript =
    R"(# select the three Coin1 of the first stack and drop them on the third
wait 2
dump
tap stack 0
tap stack 2
wait 2
dump
# ten equal coins merge into two of the next number; then a deal spreads new coins
press merge
wait 3
press deal
wait 3
dump
)";

int RunScript(const CommandLine& args, std::istream& script) {
    GameHost host(OptionsOf(args));
    ScriptRunner runner(host, std::cout);
    AddGameCommands(runner);
    AddNetCommands(runner);
    int status = runner.Run(script, std::cerr);
    if (status == 0 && args.botSeconds > 0)
        status = RunBot(runner, args.botSeconds);
    return status;
}

}  // namespace

int RunHeadless(const CommandLine& args) {
    if (args.script == "-")
        return RunScript(args, std::cin);
    if (args.script.empty()) {
        std::istringstream none;
        return RunScript(args, none);
    }
    std::ifstream file(args.script);
    if (!file) {
        std::cerr << "error: cannot read the script " << args.script << '\n';
        return 2;
    }
    return RunScript(args, file);
}

int RunDemo(const CommandLine& args) {
    CommandLine demo = args;
    // The demo plays in a folder of its own so it never touches a player's progress.
    if (demo.dataDir.empty())
        demo.dataDir = GameHost::DefaultDataDir() / "demo";
    std::error_code ignored;
    std::filesystem::remove_all(demo.dataDir, ignored);
    if (!demo.seed)
        demo.seed = 1;
    std::istringstream script(kDemoScript);
    return RunScript(demo, script);
}
