#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "App/CommandLine.h"
#include "App/GameHost.h"
#include "App/Headless/BoardPicture.h"
#include "App/Headless/CheckoutCommands.h"
#include "App/Headless/GameCommands.h"
#include "App/Headless/NetCommands.h"
#include "App/Headless/ScriptRunner.h"
#include "App/Headless/SessionCommands.h"
#include "App/Headless/ShopCommands.h"
#include "App/Headless/WebCommands.h"
#include "Engine/Render/Screenshot.h"
#include "Engine/Settings/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

// What `make run` plays where no window can open: the first moves of a new game, each step
// told in words and shown as a picture of the board.
struct DemoStep {
    const char* told;
    const char* script;
};

constexpr DemoStep kDemoSteps[] = {
    {"A new game deals the tutorial board.", "wait 2\n"},
    {"Tap stack #0 to pick up its three 1s, then stack #2 to drop them there.",
     "tap stack 0\ntap stack 2\nwait 2\n"},
    {"Ten equal coins fill stack #2: press MERGE to make them two 2s.", "press merge\nwait 3\n"},
    {"Press DEAL to spread new coins over the open stacks.", "press deal\nwait 3\n"},
};

GameOptions HeadlessOptions(const CommandLine& args) {
    GameOptions options = OptionsOf(args);
    options.onNotice = [](const std::string& text) { std::cerr << "notice: " << text << '\n'; };
    return options;
}

int RunScript(const CommandLine& args, std::istream& script) {
    GameHost host(HeadlessOptions(args));
    ScriptRunner runner(host, std::cout);
    AddGameCommands(runner);
    AddNetCommands(runner);
    AddShopCommands(runner);
    AddWebCommands(runner);
    AddCheckoutCommands(runner);
    AddSessionCommands(runner);
    int status = runner.Run(script, std::cerr);
    if (status == 0 && args.botSeconds > 0)
        status = RunBot(runner, args.botSeconds);
    host.settings().Flush();
    host.ReportNotices();
    return status;
}

// Empty when the path names a script that can be read, else why not. Only regular files: a
// folder reads as an empty script and a device never ends.
std::string ScriptProblem(const fs::path& script) {
    std::error_code ec;
    const fs::file_status status = fs::status(script, ec);
    if (!fs::exists(status))
        return "there is no script " + script.string();
    if (fs::is_directory(status))
        return "the script " + script.string() + " is a folder, not a file";
    if (!fs::is_regular_file(status))
        return "the script " + script.string() + " is not a regular file (use - for input)";
    return {};
}

}  // namespace

int RunHeadless(const CommandLine& args) {
    if (args.script == "-")
        return RunScript(args, std::cin);
    if (args.script.empty()) {
        std::istringstream none;
        return RunScript(args, none);
    }
    if (std::string problem = ScriptProblem(args.script); !problem.empty()) {
        std::cerr << "error: " << problem << '\n';
        return 2;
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
    // The demo plays in a folder of its own, inside the data folder, and starts afresh there
    // every time without ever touching a player's progress beside it.
    demo.dataDir = (args.dataDir.empty() ? GameHost::DefaultDataDir() : args.dataDir) / "demo";
    std::error_code ignored;
    fs::remove_all(demo.dataDir, ignored);
    if (!demo.seed)
        demo.seed = 1;
    GameHost host(HeadlessOptions(demo));
    ScriptRunner runner(host, std::cout);
    AddGameCommands(runner);
    int number = 0;
    for (const DemoStep& step : kDemoSteps) {
        std::cout << "\nStep " << ++number << ". " << step.told << '\n';
        std::istringstream script(step.script);
        if (const int status = runner.Run(script, std::cerr); status != 0)
            return status;
        std::cout << BoardPicture(GameDump());
    }
    const fs::path picture = fs::absolute(demo.dataDir / "last-frame.png");
    if (!engine::RenderToPng(host.engine(), picture)) {
        std::cerr << "error: could not draw the last frame to " << picture.string() << '\n';
        return 1;
    }
    std::cout << "\nThe last frame is drawn in " << picture.string() << '\n';
    return 0;
}
