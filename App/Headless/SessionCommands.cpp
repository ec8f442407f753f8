/*
 * Turns single script lines into input for the running game, one handler per command word. Each
 * handler checks its line before it touches the game, so a refused line has no effect there.
 * Pointer events are pushed to the engine's input, while text and backspace are offered to that
 * input first and reach the event system only if it declines them. The other form keys go straight
 * to the event system, and focus changes go to the platform.
 */
#include "App/Headless/SessionCommands.h"

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "App/GameHost.h"
#include "App/Headless/ScriptRunner.h"
#include "Engine/Core/Engine.h"
#include "Engine/Platform/Platform.h"
#include "Engine/UI/EventSystem.h"

namespace {

CommandResult PointerCommand(GameHost& host, const ScriptLine& line) {
    static const std::map<std::string, engine::PointerPhase> kPhases = {
        {"down", engine::PointerPhase::Began},
        {"move", engine::PointerPhase::Moved},
        {"up", engine::PointerPhase::Ended},
        {"cancel", engine::PointerPhase::Canceled}};
    double x = 0, y = 0;
    // The word count is tested before the phase is looked up, and a wrong count yields end() just
    // as an unknown phase does. The check below therefore covers both, and reads the coordinates
    // only once all four words are known to exist.
    const auto phase = line.words.size() == 4 ? kPhases.find(line.words[1]) : kPhases.end();
    if (phase == kPhases.end() || !ParseDouble(line.words[2], x) || !ParseDouble(line.words[3], y))
        return CommandResult::Failed("expected 'pointer down|move|up|cancel X Y'");
    // As the window's mouse: the first finger.
    host.engine().input().Push(
        {phase->second, {static_cast<float>(x), static_cast<float>(y)}, 0, true});
    return CommandResult::Done();
}

// The JSON string after the command word.
bool ReadText(const ScriptLine& line, std::string& text) {
    // The parser throws on malformed input, including a line with nothing after the command word;
    // the catch turns that into false and leaves text unchanged.
    try {
        const nlohmann::json parsed = nlohmann::json::parse(line.RestAfter(1));
        // Valid JSON of another type, such as a bare 12, is refused as well.
        if (!parsed.is_string())
            return false;
        text = parsed.get<std::string>();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// Keyboard input goes where the window sends it: a web view with the focus first.
CommandResult TextCommand(GameHost& host, const ScriptLine& line, bool paste) {
    std::string text;
    if (!ReadText(line, text))
        return CommandResult::Failed(paste ? "expected 'paste \"TEXT\"' (a JSON string)"
                                           : "expected 'text \"TEXT\"' (a JSON string)");
    engine::Engine& engine = host.engine();
    // True means the input has taken the keys. Going on to the event system then would enter the
    // same text twice.
    if (engine.input().OfferKeys({text, false}))
        return CommandResult::Done();
    auto& ui = engine.GetService<engine::EventSystem>();
    if (paste)
        ui.Paste(text);
    else
        ui.TypeText(text);
    return CommandResult::Done();
}

CommandResult KeyCommand(GameHost& host, const ScriptLine& line) {
    using Key = engine::EventSystem::Key;
    static const std::map<std::string, Key> kKeys = {{"tab", Key::Tab},
                                                     {"shift-tab", Key::ShiftTab},
                                                     {"enter", Key::Enter},
                                                     {"escape", Key::Escape}};
    if (line.words.size() != 2)
        return CommandResult::Failed("expected 'key backspace|tab|shift-tab|enter|escape'");
    engine::Engine& engine = host.engine();
    auto& ui = engine.GetService<engine::EventSystem>();
    // Backspace is handled apart from the table because, like text, it is offered to the input
    // first; the empty string with true stands for one press.
    if (line.words[1] == "backspace") {
        if (!engine.input().OfferKeys({"", true}))
            ui.PressBackspace();
        return CommandResult::Done();
    }
    const auto key = kKeys.find(line.words[1]);
    if (key == kKeys.end())
        return CommandResult::Failed("expected 'key backspace|tab|shift-tab|enter|escape'");
    ui.PressKey(key->second);
    return CommandResult::Done();
}

CommandResult ForegroundCommand(const ScriptLine& line) {
    if (line.words.size() != 2 || (line.words[1] != "on" && line.words[1] != "off"))
        return CommandResult::Failed("expected 'foreground on|off'");
    engine::Platform::Current().SetFocus(line.words[1] == "on");
    return CommandResult::Done();
}

}  // namespace

// The handlers keep a reference to the host, so it must outlive the runner's commands.
void AddSessionCommands(ScriptRunner& runner) {
    GameHost& host = runner.host();
    runner.AddCommand("pointer", [&host](const ScriptLine& l) { return PointerCommand(host, l); });
    runner.AddCommand("text", [&host](const ScriptLine& l) { return TextCommand(host, l, false); });
    runner.AddCommand("paste", [&host](const ScriptLine& l) { return TextCommand(host, l, true); });
    runner.AddCommand("key", [&host](const ScriptLine& l) { return KeyCommand(host, l); });
    runner.AddCommand("foreground", ForegroundCommand);
}
