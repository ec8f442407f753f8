#pragma once

#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "App/CommandResult.h"

class GameHost;

// One parsed script line: its words and, for commands whose last argument is free text, the
// rest of the line after a given number of words.
struct ScriptLine {
    int number = 0;
    std::string text;
    std::vector<std::string> words;
    // The line after its first n words, with the spaces between words as written.
    std::string RestAfter(size_t n) const;
};

// Reads a script of commands, one a line ('#' starts a comment), and runs them against a game
// host, printing one JSON object a line for the commands that report. A bad line stops the run
// with a message naming its number and what was expected.
class ScriptRunner {
  public:
    // A handler fails with what was expected of the line; a failure stops the script.
    using Handler = std::function<CommandResult(const ScriptLine&)>;

    ScriptRunner(GameHost& host, std::ostream& out);

    // name is one word ("frames") or two ("dump settings"); two-word names win. Each command set
    // registers itself from its own file (AddEngineCommands, AddGameCommands ...).
    void AddCommand(const std::string& name, Handler handler);
    // 0 when every line ran, 2 at the first bad line (the message goes to errors).
    int Run(std::istream& script, std::ostream& errors);

    GameHost& host() { return host_; }
    std::ostream& out() { return out_; }
    // Prints one JSON line.
    void Emit(const std::string& jsonLine);

  private:
    GameHost& host_;
    std::ostream& out_;
    std::map<std::string, Handler> commands_;
};

// Parses a whole decimal number; false when the text is not one or out of range.
bool ParseInt(const std::string& text, long long& value);
bool ParseDouble(const std::string& text, double& value);
