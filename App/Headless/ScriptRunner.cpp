#include "App/Headless/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "App/GameHost.h"
#include "App/Headless/SettingsDump.h"
#include "Engine/Core/Random.h"
#include "Engine/Settings/Settings.h"
#include "Engine/UI/InputField.h"
#include "Engine/Window/Screenshot.h"

namespace {

// A script is typed by a person or written by a test; a line longer than this is input that is
// no script at all (a device, a binary file), and reading it whole could fill the memory.
constexpr size_t kMaxLineLength = 65536;
// One hour of game time at 60 frames a second: about five seconds of a headless run. Longer
// counts are typing mistakes that would keep the run busy for hours.
constexpr long long kMaxFrames = 216'000;
constexpr double kMaxWaitSeconds = 3600;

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
    AddEngineCommands();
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
        std::string problem =
            it == commands_.end() ? "unknown command '" + line.words[0] + "'" : it->second(line);
        if (!problem.empty()) {
            errors << "script line " << number << ": " << problem << '\n';
            return 2;
        }
    }
    return 0;
}

void ScriptRunner::AddEngineCommands() {
    AddCommand("frames", [this](const ScriptLine& l) -> std::string {
        long long n;
        if (l.words.size() != 2 || !ParseInt(l.words[1], n) || n < 0)
            return "expected 'frames N' with N a whole number of frames";
        if (n > kMaxFrames)
            return "expected at most " + std::to_string(kMaxFrames) +
                   " frames (an hour of game time) in one 'frames' line";
        host_.Frames(static_cast<int>(n));
        return {};
    });
    AddCommand("wait", [this](const ScriptLine& l) -> std::string {
        double s;
        if (l.words.size() != 2 || !ParseDouble(l.words[1], s) || s < 0)
            return "expected 'wait S' with S seconds of game time";
        if (s > kMaxWaitSeconds)
            return "expected at most 3600 seconds (an hour of game time) in one 'wait' line";
        host_.Seconds(s);
        return {};
    });
    AddCommand("seed", [](const ScriptLine& l) -> std::string {
        long long n;
        if (l.words.size() != 2 || !ParseInt(l.words[1], n))
            return "expected 'seed N' with N a whole number";
        engine::Random::InitState(static_cast<uint64_t>(n));
        return {};
    });
    AddCommand("click", [this](const ScriptLine& l) -> std::string {
        if (l.words.size() != 2)
            return "expected 'click PATH'";
        return host_.FrameIfFine(host_.Click(l.words[1]));
    });
    AddCommand("tap", [this](const ScriptLine& l) -> std::string {
        double x, y;
        if (l.words.size() != 3 || !ParseDouble(l.words[1], x) || !ParseDouble(l.words[2], y))
            return "expected 'tap X Y' with screen coordinates";
        host_.TapScreen({static_cast<float>(x), static_cast<float>(y)});
        host_.Frames(1);
        return {};
    });
    AddCommand("type", [this](const ScriptLine& l) -> std::string {
        if (l.words.size() < 3)
            return "expected 'type PATH TEXT'";
        auto* object = host_.engine().Find(l.words[1]);
        if (!object)
            return "no object at path '" + l.words[1] + "'";
        auto* field = object->GetComponent<engine::InputField>();
        if (!field)
            return "'" + l.words[1] + "' is not an input field";
        field->TypeText(l.RestAfter(2));
        return {};
    });
    AddCommand("set", [](const ScriptLine& l) -> std::string {
        const char* usage = "expected 'set KEY int|float|text VALUE'";
        if (l.words.size() < 3)
            return usage;
        const std::string& key = l.words[1];
        const std::string& type = l.words[2];
        const std::string value = l.RestAfter(3);
        if (type == "text") {
            engine::Settings::SetString(key, value);
            return {};
        }
        if (l.words.size() != 4)
            return usage;
        if (type == "int") {
            long long n;
            if (!ParseInt(value, n) || n < INT32_MIN || n > INT32_MAX)
                return "expected a 32-bit whole number for an int value";
            engine::Settings::SetInt(key, static_cast<int>(n));
            return {};
        }
        if (type == "float") {
            double f;
            if (!ParseDouble(value, f))
                return "expected a number for a float value";
            engine::Settings::SetFloat(key, static_cast<float>(f));
            return {};
        }
        return usage;
    });
    AddCommand("relaunch", [this](const ScriptLine& l) -> std::string {
        if (l.words.size() != 1)
            return "expected 'relaunch' alone";
        host_.Relaunch();
        return {};
    });
    AddCommand("screenshot", [this](const ScriptLine& l) -> std::string {
        const std::string file = l.RestAfter(1);
        if (file.empty())
            return "expected 'screenshot FILE'";
        if (std::string problem = engine::PictureTargetProblem(file); !problem.empty())
            return "cannot write the screenshot: " + problem;
        if (!engine::RenderToPng(host_.engine(), file))
            return "could not write the screenshot to '" + file + "'";
        return {};
    });
    AddCommand("dump settings", [this](const ScriptLine& l) -> std::string {
        if (l.words.size() != 2)
            return "expected 'dump settings'";
        Emit(SettingsDump(host_.settings()));
        return {};
    });
}
