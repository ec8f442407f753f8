/*
 * Runs the game through RunGame with scripts, arguments and data folders of each kind, then checks
 * its exit status, output and error text. Tests that look at stored settings have the script end
 * with a dump, which LastJson parses from the last line of output. A test that must prove what was
 * kept on disk starts a second run on the same TempDir. The script and argument errors tested here
 * end with status 2, while the data folder that cannot be used ends with status 1.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Engine/Render/Screenshot.h"
#include "ProcessRun.h"

namespace {

// The "-" makes the script come from standard input, which is RunGame's second argument. Extra
// options go after it, so "more" can add pairs such as --seed 42 without coming between --script
// and its value.
std::vector<std::string> Headless(const TempDir& data, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--headless", "--data-dir", data.path().string(), "--script",
                                  "-"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A run that printed nothing gives a null value, so a comparison with an expected setting fails as
// an ordinary check instead of reading the back of an empty list. A last line that is not JSON
// makes parse throw, which gtest reports as a failure of the test.
nlohmann::json LastJson(const ProcessResult& run) {
    auto lines = run.OutLines();
    return lines.empty() ? nlohmann::json() : nlohmann::json::parse(lines.back());
}

// The script puts a # in two places: after spaces it starts a comment, and the spaces before it go
// too, so Name is "two words"; inside a word it is kept, so Hash stays "a#b". The relaunch sits
// between the writes and the dump, so the values must come through it.
TEST(ScriptRunner, SetValuesOfEachTypeSurviveARelaunchAndDumpAsOneJsonLine) {
    TempDir data;
    auto run = RunGame(Headless(data), R"(# values as the device would store them
set Baz float 2.5
set Name text two words  # a comment
set Hash text a#b
set Lives int 3
relaunch
dump settings
)");
    ASSERT_EQ(run.status, 0) << run.err;
    auto dump = LastJson(run);
    EXPECT_EQ(dump["Baz"], 2.5);
    EXPECT_EQ(dump["Name"], "two words");
    EXPECT_EQ(dump["Hash"], "a#b");
    EXPECT_EQ(dump["Lives"], 3);
    // The parsed number above would be equal for any spelling of 2.5, so the raw line is searched
    // to pin the digits that are printed.
    EXPECT_NE(run.OutLines().back().find("\"Baz\": 2.5"), std::string::npos)
        << "floats print as written: " << run.OutLines().back();
}

TEST(ScriptRunner, BadLinesStopWithTheirNumberAndStatusTwoKeepingEarlierWrites) {
    struct Case {
        const char* line;
        const char* expected;
    };
    // Each entry pairs a bad line with a piece of the error it must cause. The last two probe
    // upper limits: 216001 is one frame above 216000, and 3600.5 is half a second above 3600.
    const Case cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"frames many", "frames N"},
        {"wait", "wait S"},
        {"set K int 1.5", "whole number"},
        {"set K bool 1", "int|float|text"},
        {"click Nowhere/At/All", "no object at path 'Nowhere/At/All'"},
        {"tap 10", "tap X Y"},
        {"type Nowhere hello", "no object at path"},
        {"frames 216001", "at most 216000 frames"},
        {"wait 3600.5", "at most 3600 seconds"},
    };
    for (const auto& c : cases) {
        TempDir data;
        auto run = RunGame(Headless(data),
                           std::string("set Kept int 7\n\n") + c.line + "\nset Never int 1\n");
        EXPECT_EQ(run.status, 2) << c.line;
        EXPECT_NE(run.err.find("script line 3"), std::string::npos) << c.line << ": " << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.line << ": " << run.err;
        // A second run on the same folder reads what the first left on disk: Kept was written
        // before the bad line and must be there, Never comes after it and must not.
        auto after = RunGame(Headless(data), "dump settings\n");
        auto dump = LastJson(after);
        EXPECT_EQ(dump["Kept"], 7) << c.line;
        EXPECT_FALSE(dump.contains("Never")) << c.line;
    }
}

TEST(ScriptRunner, ALineTooLongForAScriptStopsTheRunNamingIt) {
    TempDir data;
    // 70000 characters exceed the limit of 65536. They are zero bytes, which std::string carries
    // by length, so the joined script below still holds the whole line and the one after it.
    const std::string endless(70000, '\0');
    auto run = RunGame(Headless(data), "set Kept int 7\n" + endless + "\nset Never int 1\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("script line 2: longer than 65536 characters"), std::string::npos)
        << run.err;
    auto after = LastJson(RunGame(Headless(data), "dump settings\n"));
    EXPECT_EQ(after["Kept"], 7);
    EXPECT_FALSE(after.contains("Never"));
}

TEST(ScriptRunner, OnlyARegularFileOrStandardInputIsAScript) {
    TempDir data;
    const auto pipe = data.path() / "pipe";
    // Nothing ever writes to this pipe, so an ordinary open for reading would block. The run has
    // to refuse it by its kind to finish at all.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto script = data.path() / "play.script";
    // The temporary stream is closed at the end of the statement, so the script is complete on
    // disk before any run reads it.
    std::ofstream(script) << "set Lives int 3\ndump settings\n";
    const std::pair<std::filesystem::path, const char*> refused[] = {
        {data.path(), "is a folder"},
        {pipe, "is not a regular file"},
        {data.path() / "missing.script", "there is no script"},
    };
    const auto folder = (data.path() / "d").string();
    for (const auto& [path, expected] : refused) {
        auto run = RunGame({"--headless", "--data-dir", folder, "--script", path.string()}, "");
        EXPECT_EQ(run.status, 2) << path;
        EXPECT_NE(run.err.find(expected), std::string::npos) << path << ": " << run.err;
        // The path must be in the message too, so that the user can tell which argument was
        // refused.
        EXPECT_NE(run.err.find(path.string()), std::string::npos) << run.err;
    }
    auto run = RunGame({"--headless", "--data-dir", folder, "--script", script.string()}, "");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(LastJson(run)["Lives"], 3);
}

TEST(ScriptRunner, StoredBytesThatAreNoUtf8DumpAsReplacementCharacters) {
    TempDir data;
    // Each byte that cannot be decoded becomes one U+FFFD (ef bf bd). The key has two, ff and fe.
    // In the value, e9 is a lead byte followed by a space and c3 is one followed by the line's
    // end, so each gives one and the space between them survives. The second setting has c3 with
    // its continuation byte a9, a valid pair.
    auto run = RunGame(Headless(data),
                       "set bad\xff\xfekey text caf\xe9 \xc3\n"
                       "set good text caf\xc3\xa9\ndump settings\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dump = LastJson(run);
    EXPECT_EQ(dump["bad\xef\xbf\xbd\xef\xbf\xbdkey"], "caf\xef\xbf\xbd \xef\xbf\xbd") << run.out;
    EXPECT_EQ(dump["good"], "caf\xc3\xa9") << "valid text is left alone";
}

TEST(ScriptRunner, SeededRunsRepeatByteForByte) {
    const std::string script =
        "frames 30\nwait 1.5\ndump settings\nrelaunch\nframes 5\ndump settings\n";
    // Separate folders start both runs from the same empty state; with a shared one the second run
    // would find the settings of the first.
    TempDir first, second;
    auto a = RunGame(Headless(first, {"--seed", "42"}), script);
    auto b = RunGame(Headless(second, {"--seed", "42"}), script);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    // Two runs that print nothing would also compare equal, so the comparison needs this check to
    // mean something.
    EXPECT_FALSE(a.out.empty());
}

TEST(ScriptRunner, UnusableDataFolderIsAClearErrorNotACrash) {
    TempDir data;
    // A folder cannot be made beneath a regular file, so "plain-file/sub" fails whatever the
    // permissions are.
    const auto file = data.path() / "plain-file";
    std::ofstream(file) << "x";
    auto run = RunGame({"--headless", "--data-dir", (file / "sub").string(), "--script", "-"},
                       "dump settings\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("error:"), std::string::npos);
    EXPECT_NE(run.err.find("plain-file"), std::string::npos) << run.err;
}

TEST(ScriptRunner, BadArgumentsAreRefusedWithUsage) {
    auto run = RunGame({"--headless", "--seed", "abc"}, "");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--seed needs a whole number"), std::string::npos);
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
}

}  // namespace

namespace {

TEST(WindowFront, WithoutADisplayItSaysSoAndPlaysTheDemoAsPicturesOfTheBoard) {
    // The variables are removed from the test process itself and stay unset for tests that run
    // after this one in the same process.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    TempDir data;
    std::ofstream(data.path() / "settings.db") << "a player's progress";
    auto run = RunGame({"--data-dir", data.path().string()}, "");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(data.path() / "settings.db"))
        << "the demo starts afresh in a folder of its own, never in the player's";
    auto lines = run.OutLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("No display"), std::string::npos) << lines[0];
    EXPECT_EQ(run.out.find('{'), std::string::npos) << "no JSON for a person to read";
    // Each step says what is pressed and draws the board: the balance, the goals, the stacks'
    // states below columns of coin numbers, the buttons.
    std::vector<std::string> steps, stateRows;
    // Step lines and state rows are gathered separately, in order of output. With one state row to
    // each board, index 1 is the board of the second step and index 2 the third step, so the merge
    // shown as ready on one is what the next step presses.
    for (const auto& line : lines) {
        if (line.starts_with("Step "))
            steps.push_back(line);
        if (line.find("open  open") != std::string::npos)
            stateRows.push_back(line);
    }
    ASSERT_EQ(steps.size(), 4u) << run.out;
    EXPECT_NE(steps[2].find("MERGE"), std::string::npos) << steps[2];
    ASSERT_EQ(stateRows.size(), 4u) << run.out;
    EXPECT_NE(stateRows[1].find("MERGE"), std::string::npos) << "ten 1s on #2 wait to merge";
    EXPECT_NE(run.out.find("coins 170"), std::string::npos);
    EXPECT_NE(run.out.find("goals: [ ] 7"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[DEAL 10]"), std::string::npos) << run.out;
    // The last step's board: the two 2s merged on #2 under the dealt coins.
    const std::string last = run.out.substr(run.out.rfind("Step 4"));
    // The line breaks on both sides pin the whole row: three columns show a 2 and nothing else
    // stands on that line.
    EXPECT_NE(last.find("\n       2     2     2\n"), std::string::npos) << last;
    const std::string named = "The last frame is drawn in ";
    ASSERT_NE(lines.back().find(named), std::string::npos) << lines.back();
    // What follows the phrase is taken as the path, which holds as long as the line begins with
    // the phrase.
    const std::filesystem::path picture = lines.back().substr(named.size());
    EXPECT_TRUE(picture.is_absolute()) << picture;
    auto frame = engine::LoadPicture(picture);
    ASSERT_TRUE(frame.has_value()) << picture;
    EXPECT_EQ(frame->width, 540);
}

}  // namespace
