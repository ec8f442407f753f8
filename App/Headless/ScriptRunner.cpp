#include "App/Headless/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "App/Headless/EngineCommands.h"

namespace {

// A script is typed by a person or written by a test; a line longer than this is input that is
// no script at all (a device, a binary file), and reading it whole could fill the memory.
constexpr size_t kMaxLineLength = 65536;

// Reads one line of at most kMaxLineLength characters; false at the end of the input. A longer
// line sets tooLong and is not read further.
bool ReadLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    std::streambuf* buffer = in.rdbuf();
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return !line.empty();
        }
        if (c == '\n')
            return true;
        if (line.size() == kMaxLineLength) {
            tooLong = true;
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
}

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A '#' that starts a word starts a comment; inside a word it is text.
std::string StripComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
            return line.substr(0, i);
    return line;
}

}  // namespace

bool ParseInt(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool ParseDouble(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

std::string ScriptLine::RestAfter(size_t n) const {
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string::npos)
            return {};
        at = text.find_first_of(" \t", at);
        if (at == std::string::npos)
            return {};
    }
    if (at < text.size())
        ++at;  // the one separating space belongs to no one
    std::string rest = text.substr(at);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
        rest.pop_back();
    return rest;
}

ScriptRunner::ScriptRunner(GameHost& host, std::ostream& out) : host_(host), out_(out) {
    AddEngineCommands(*this);
}

void ScriptRunner::AddCommand(const std::string& name, Handler handler) {
    commands_[name] = std::move(handler);
}

void ScriptRunner::Emit(const std::string& jsonLine) {
    out_ << jsonLine << '\n' << std::flush;
}

int ScriptRunner::Run(std::istream& script, std::ostream& errors) {
    int number = 0;
    bool tooLong = false;
    for (std::string raw; ReadLine(script, raw, tooLong);) {
        ++number;
        if (tooLong) {
            errors << "script line " << number << ": longer than " << kMaxLineLength
                   << " characters; is this a script?\n";
            return 2;
        }
        ScriptLine line;
        line.number = number;
        line.text = StripComment(raw);
        line.words = SplitWords(line.text);
        if (line.words.empty())
            continue;
        auto it = line.words.size() >= 2 ? commands_.find(line.words[0] + " " + line.words[1])
                                         : commands_.end();
        if (it == commands_.end())
            it = commands_.find(line.words[0]);
        const CommandResult result =
            it == commands_.end() ? CommandResult::Failed("unknown command '" + line.words[0] + "'")
                                  : it->second(line);
        if (!result) {
            errors << "script line " << number << ": " << result.problem() << '\n';
            return 2;
        }
    }
    return 0;
}
