/*
 * Turns the process arguments into a CommandLine, and a CommandLine into the options a GameHost
 * starts with. ParseCommandLine walks the arguments once, left to right, and hands each to
 * ReadOption, which sets a flag or has a helper pull the value from the same reader; that one
 * shared position keeps values from being read as options. The first problem ends the walk, and
 * fields set before it stay set.
 */
#include "App/CommandLine.h"

#include <string_view>

#include "App/Headless/ScriptRunner.h"

// buildScene, frameSeconds and onNotice are not copied, so they keep the GameOptions defaults: a
// manual clock at 1/60 s a frame until a caller changes it.
GameOptions OptionsOf(const CommandLine& args) {
    GameOptions options;
    options.dataDir = args.dataDir;
    options.seed = args.seed;
    options.deployment = args.deployment;
    options.webView = args.webView;
    options.browser = args.browser;
    return options;
}

namespace {

// Walks the arguments; each option that takes a value reads the next one.
class ArgumentReader {
  public:
    ArgumentReader(int argc, char** argv) : argc_(argc), argv_(argv) {}

    bool Next(std::string_view& arg) {
        // Stepping before reading skips argv[0], the program name: the first call looks at
        // argv[1].
        if (++at_ >= argc_)
            return false;
        arg = argv_[at_];
        return true;
    }
    // The option's value; false when the line ends first or the value is empty.
    bool Value(std::string& into) {
        if (at_ + 1 >= argc_)
            return false;
        // The next word is taken as it stands, even with a leading dash, so "--script -" works.
        into = argv_[++at_];
        return !into.empty();
    }

  private:
    int argc_;
    char** argv_;
    int at_ = 0;
};

CommandResult ReadSeed(ArgumentReader& reader, CommandLine& out) {
    std::string text;
    long long seed;
    if (!reader.Value(text) || !ParseInt(text, seed))
        return CommandResult::Failed("--seed needs a whole number");
    // The cast wraps modulo 2^64, so -1 would become 18446744073709551615.
    out.seed = static_cast<uint64_t>(seed);
    return CommandResult::Done();
}

CommandResult ReadBotSeconds(ArgumentReader& reader, CommandLine& out) {
    std::string text;
    double seconds;
    // seconds has no value until ParseDouble succeeds, so the range test must come last. Zero
    // passes.
    if (!reader.Value(text) || !ParseDouble(text, seconds) || seconds < 0)
        return CommandResult::Failed("--bot needs seconds of game time");
    out.botSeconds = seconds;
    return CommandResult::Done();
}

CommandResult ReadPath(ArgumentReader& reader, std::string& into, const char* problem) {
    return reader.Value(into) ? CommandResult::Done() : CommandResult::Failed(problem);
}

CommandResult ReadPath(ArgumentReader& reader, std::filesystem::path& into, const char* problem) {
    std::string text;
    if (!reader.Value(text))
        return CommandResult::Failed(problem);
    into = text;
    return CommandResult::Done();
}

CommandResult ReadOption(std::string_view arg, ArgumentReader& reader, CommandLine& out) {
    if (arg == "--headless") {
        out.headless = true;
        return CommandResult::Done();
    }
    if (arg == "--no-webview") {
        out.webView = false;
        return CommandResult::Done();
    }
    if (arg == "--browser")
        return ReadPath(reader, out.browser, "--browser needs a program");
    if (arg == "--seed")
        return ReadSeed(reader, out);
    if (arg == "--bot")
        return ReadBotSeconds(reader, out);
    if (arg == "--script")
        return ReadPath(reader, out.script, "--script needs a file or -");
    if (arg == "--data-dir")
        return ReadPath(reader, out.dataDir, "--data-dir needs a folder");
    // emplace engages the optional before the value is read, so after a failure it holds a path
    // without a usable value; go by the result, not the field.
    if (arg == "--record")
        return ReadPath(reader, out.record.emplace(), "--record needs a file");
    if (arg == "--deployment")
        return ReadPath(reader, out.deployment.emplace(), "--deployment needs a file");
    return CommandResult::Failed("unknown argument '" + std::string(arg) + "'");
}

}  // namespace

CommandResult ParseCommandLine(int argc, char** argv, CommandLine& out) {
    ArgumentReader reader(argc, argv);
    for (std::string_view arg; reader.Next(arg);)
        if (CommandResult read = ReadOption(arg, reader, out); !read)
            return read;
    return CommandResult::Done();
}
