/*
 * Implements the script commands that need no knowledge of the game's rules. Each handler checks
 * its words first, and returns a failure stating the expected form before it changes anything. The
 * work is then passed to the host, the stored settings or the screenshot code. The registration at
 * the end ties command names to handlers, and the runner keeps those handlers and calls them
 * later, one script line at a time.
 */
#include "App/Headless/EngineCommands.h"

#include <cstdint>
#include <string>

#include "App/GameHost.h"
#include "App/Headless/ScriptRunner.h"
#include "App/Headless/SettingsDump.h"
#include "Engine/Core/Random.h"
#include "Engine/Render/Screenshot.h"
#include "Engine/Settings/Settings.h"
#include "Engine/UI/InputField.h"

namespace {

// One hour of game time at 60 frames a second: a few seconds of a headless run. Longer counts
// are typing mistakes that would keep the run busy for hours.
constexpr long long kMaxFrames = 216'000;
// The same hour as kMaxFrames: 3600 seconds at 60 frames each are 216,000 frames.
constexpr double kMaxWaitSeconds = 3600;

CommandResult FramesCommand(GameHost& host, const ScriptLine& l) {
    long long n;
    if (l.words.size() != 2 || !ParseInt(l.words[1], n) || n < 0)
        return CommandResult::Failed("expected 'frames N' with N a whole number of frames");
    // This test must come before the cast below: it keeps n small enough for an int. A count of 0
    // is accepted.
    if (n > kMaxFrames)
        return CommandResult::Failed("expected at most " + std::to_string(kMaxFrames) +
                                     " frames (an hour of game time) in one 'frames' line");
    host.Frames(static_cast<int>(n));
    return CommandResult::Done();
}

CommandResult WaitCommand(GameHost& host, const ScriptLine& l) {
    double s;
    if (l.words.size() != 2 || !ParseDouble(l.words[1], s) || s < 0)
        return CommandResult::Failed("expected 'wait S' with S seconds of game time");
    if (s > kMaxWaitSeconds)
        return CommandResult::Failed(
            "expected at most 3600 seconds (an hour of game time) in one 'wait' line");
    host.Seconds(s);
    return CommandResult::Done();
}

CommandResult SeedCommand(const ScriptLine& l) {
    long long n;
    if (l.words.size() != 2 || !ParseInt(l.words[1], n))
        return CommandResult::Failed("expected 'seed N' with N a whole number");
    // A negative seed is valid and wraps around: -1 becomes 18446744073709551615, the largest
    // 64-bit value.
    engine::Random::InitState(static_cast<uint64_t>(n));
    return CommandResult::Done();
}

CommandResult ClickCommand(GameHost& host, const ScriptLine& l) {
    if (l.words.size() != 2)
        return CommandResult::Failed("expected 'click PATH'");
    return host.FrameIfFine(host.Click(l.words[1]));
}

CommandResult TapCommand(GameHost& host, const ScriptLine& l) {
    double x, y;
    if (l.words.size() != 3 || !ParseDouble(l.words[1], x) || !ParseDouble(l.words[2], y))
        return CommandResult::Failed("expected 'tap X Y' with screen coordinates");
    host.TapScreen({static_cast<float>(x), static_cast<float>(y)});
    // TapScreen reports no result to check, so one frame runs whatever the tap hit.
    host.Frames(1);
    return CommandResult::Done();
}

CommandResult TypeCommand(GameHost& host, const ScriptLine& l) {
    // At least three words means the text has at least one visible character; this command cannot
    // type an empty text.
    if (l.words.size() < 3)
        return CommandResult::Failed("expected 'type PATH TEXT'");
    auto* object = host.engine().Find(l.words[1]);
    if (!object)
        return CommandResult::Failed("no object at path '" + l.words[1] + "'");
    auto* field = object->GetComponent<engine::InputField>();
    if (!field)
        return CommandResult::Failed("'" + l.words[1] + "' is not an input field");
    // Takes the raw line rather than the split words, so inner spaces survive: 'type A/B hello
    // world' types both spaces between the words. Trailing blanks are already cut, and so is a
    // comment. No frame is run here.
    field->TypeText(l.RestAfter(2));
    return CommandResult::Done();
}

CommandResult SetIntValue(const std::string& key, const std::string& value) {
    long long n;
    // Parsing into 64 bits first lets an out-of-range value be refused instead of cut: 2147483648
    // fails, while 2147483647 is stored.
    if (!ParseInt(value, n) || n < INT32_MIN || n > INT32_MAX)
        return CommandResult::Failed("expected a 32-bit whole number for an int value");
    engine::Settings::SetInt(key, static_cast<int>(n));
    return CommandResult::Done();
}

CommandResult SetFloatValue(const std::string& key, const std::string& value) {
    double f;
    if (!ParseDouble(value, f))
        return CommandResult::Failed("expected a number for a float value");
    engine::Settings::SetFloat(key, static_cast<float>(f));
    return CommandResult::Done();
}

// Only the text type may hold spaces or be empty, so it is handled before the exact word count is
// demanded. The numeric types need exactly one word as their value.
CommandResult SetCommand(const ScriptLine& l) {
    const auto usage = CommandResult::Failed("expected 'set KEY int|float|text VALUE'");
    if (l.words.size() < 3)
        return usage;
    const std::string& key = l.words[1];
    const std::string& type = l.words[2];
    const std::string value = l.RestAfter(3);
    // With 'set KEY text' and nothing after it, RestAfter(3) returns an empty string, and that is
    // what gets stored. Spaces beyond the one separator belong to the value.
    if (type == "text") {
        engine::Settings::SetString(key, value);
        return CommandResult::Done();
    }
    if (l.words.size() != 4)
        return usage;
    if (type == "int")
        return SetIntValue(key, value);
    if (type == "float")
        return SetFloatValue(key, value);
    return usage;
}

CommandResult RelaunchCommand(GameHost& host, const ScriptLine& l) {
    if (l.words.size() != 1)
        return CommandResult::Failed("expected 'relaunch' alone");
    host.Relaunch();
    return CommandResult::Done();
}

CommandResult ScreenshotCommand(GameHost& host, const ScriptLine& l) {
    // The rest of the line is the file name, so it may contain spaces: 'screenshot my shot.png'
    // writes to 'my shot.png'.
    const std::string file = l.RestAfter(1);
    if (file.empty())
        return CommandResult::Failed("expected 'screenshot FILE'");
    // Asked before rendering, so that a bad target gets its specific reason; an empty answer means
    // no problem was found. The write can still fail afterwards, which the next check reports.
    if (std::string problem = engine::PictureTargetProblem(file); !problem.empty())
        return CommandResult::Failed("cannot write the screenshot: " + problem);
    if (!engine::RenderToPng(host.engine(), file))
        return CommandResult::Failed("could not write the screenshot to '" + file + "'");
    return CommandResult::Done();
}

CommandResult DumpSettingsCommand(ScriptRunner& runner, const ScriptLine& l) {
    if (l.words.size() != 2)
        return CommandResult::Failed("expected 'dump settings'");
    runner.Emit(SettingsDump(runner.host().settings()));
    return CommandResult::Done();
}

}  // namespace

void AddEngineCommands(ScriptRunner& runner) {
    GameHost& host = runner.host();
    // Adapts a function that takes the host to the runner's one-argument handler. The inner lambda
    // copies the function pointer and refers to the host object itself, so it stays usable after
    // this function returns, for as long as the host lives.
    auto withHost = [&host](CommandResult (*command)(GameHost&, const ScriptLine&)) {
        return [&host, command](const ScriptLine& l) { return command(host, l); };
    };
    runner.AddCommand("frames", withHost(FramesCommand));
    runner.AddCommand("wait", withHost(WaitCommand));
    runner.AddCommand("seed", SeedCommand);
    runner.AddCommand("click", withHost(ClickCommand));
    runner.AddCommand("tap", withHost(TapCommand));
    runner.AddCommand("type", withHost(TypeCommand));
    runner.AddCommand("set", SetCommand);
    runner.AddCommand("relaunch", withHost(RelaunchCommand));
    runner.AddCommand("screenshot", withHost(ScreenshotCommand));
    runner.AddCommand("dump settings",
                      [&runner](const ScriptLine& l) { return DumpSettingsCommand(runner, l); });
}
