#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "ProcessRun.h"

namespace {

std::vector<std::string> Headless(const TempDir& data, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--headless", "--data-dir", data.path().string(), "--script",
                                  "-"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

nlohmann::json LastJson(const ProcessResult& run) {
    auto lines = run.OutLines();
    return lines.empty() ? nlohmann::json() : nlohmann::json::parse(lines.back());
}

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
    EXPECT_NE(run.OutLines().back().find("\"Baz\": 2.5"), std::string::npos)
        << "floats print as written: " << run.OutLines().back();
}

TEST(ScriptRunner, BadLinesStopWithTheirNumberAndStatusTwoKeepingEarlierWrites) {
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"frames many", "frames N"},
        {"wait", "wait S"},
        {"set K int 1.5", "whole number"},
        {"set K bool 1", "int|float|text"},
        {"click Nowhere/At/All", "no object at path 'Nowhere/At/All'"},
        {"tap 10", "tap X Y"},
        {"type Nowhere hello", "no object at path"},
    };
    for (const auto& c : cases) {
        TempDir data;
        auto run = RunGame(Headless(data),
                           std::string("set Kept int 7\n\n") + c.line + "\nset Never int 1\n");
        EXPECT_EQ(run.status, 2) << c.line;
        EXPECT_NE(run.err.find("script line 3"), std::string::npos) << c.line << ": " << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.line << ": " << run.err;
        auto after = RunGame(Headless(data), "dump settings\n");
        auto dump = LastJson(after);
        EXPECT_EQ(dump["Kept"], 7) << c.line;
        EXPECT_FALSE(dump.contains("Never")) << c.line;
    }
}

TEST(ScriptRunner, SeededRunsRepeatByteForByte) {
    const std::string script =
        "frames 30\nwait 1.5\ndump settings\nrelaunch\nframes 5\ndump settings\n";
    TempDir first, second;
    auto a = RunGame(Headless(first, {"--seed", "42"}), script);
    auto b = RunGame(Headless(second, {"--seed", "42"}), script);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_FALSE(a.out.empty());
}

TEST(ScriptRunner, UnusableDataFolderIsAClearErrorNotACrash) {
    TempDir data;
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

TEST(WindowFront, WithoutADisplayItSaysSoAndPlaysTheDemo) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    TempDir data;
    auto run = RunGame({"--data-dir", data.path().string()}, "");
    ASSERT_EQ(run.status, 0) << run.err;
    auto lines = run.OutLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("No display"), std::string::npos) << lines[0];
    auto last = nlohmann::json::parse(lines.back());
    EXPECT_EQ(last["state"], "Play");
    EXPECT_EQ(last["tutorial"]["done"], true) << "the demo walks a new player's first moves";
    EXPECT_EQ(last["stacks"][2]["coins"][0], "Coin2") << "its ten Coin1 merged";
}

}  // namespace
