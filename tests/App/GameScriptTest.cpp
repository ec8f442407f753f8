/*
 * Runs the game as a separate process on a script and judges it by its exit status, its error text
 * and the JSON dumps it prints, one to a line. Each run gets a fresh data folder, so no saved
 * progress carries over from another. The tests expect status 0 for a finished script, 2 for a bad
 * command and 1 for a start that fails.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "ProcessRun.h"

namespace {

// The fixed seed makes the board repeatable, which the exact numbers below rely on.
std::vector<std::string> Headless(const TempDir& data, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--headless", "--data-dir", data.path().string(), "--seed", "5",
                                  "--script",   "-"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Throws on a line that is not JSON, which fails the test.
nlohmann::json Json(const std::string& line) {
    return nlohmann::json::parse(line);
}

// The first move of the tutorial board, through real taps: the three Coin1 on stack 0 go to
// stack 2, which then holds ten Coin1 and waits for the merge button.
TEST(GameScript, TapsMoveARunAndTheDumpShowsTheBoard) {
    TempDir data;
    auto run = RunGame(Headless(data), "wait 2\ntap stack 0\ndump\ntap stack 2\nwait 2\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // The first dump falls between the two taps and so catches the selection; by the second it is
    // cleared, shown as stack -1.
    auto lines = run.OutLines();
    ASSERT_EQ(lines.size(), 2u);
    auto selected = Json(lines[0]);
    EXPECT_EQ(selected["state"], "Play");
    EXPECT_EQ(selected["coins"], 170);
    EXPECT_EQ(selected["selected"]["stack"], 0);
    EXPECT_EQ(selected["selected"]["coin"], "Coin1");
    EXPECT_EQ(selected["selected"]["count"], 3);
    auto moved = Json(lines[1]);
    EXPECT_EQ(moved["selected"]["stack"], -1);
    EXPECT_EQ(moved["stacks"][2]["status"], "Merge");
    // Three coins arrived, so the stack held seven before.
    EXPECT_EQ(moved["stacks"][2]["coins"].size(), 10u);
    EXPECT_EQ(moved["mergeQueue"], nlohmann::json::array({2}));
    EXPECT_EQ(moved["buttons"]["merge"]["interactable"], true);
}

TEST(GameScript, SameSeedAndScriptPrintTheSameDumpsAndTheBotRepeats) {
    const std::string script =
        "wait 2\ntap stack 0\ntap stack 2\nwait 1.5\npress merge\nwait 2\n"
        "press deal\nwait 2\ndump\nrelaunch\nwait 1\ndump\n";
    // Separate folders, or the second run would start from what the first one saved.
    TempDir first, second;
    auto a = RunGame(Headless(first, {"--bot", "40"}), script);
    auto b = RunGame(Headless(second, {"--bot", "40"}), script);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(a.OutLines().size(), 3u) << "two dumps and the bot's final one";
    // Compares the whole output, including the dump after the relaunch, which reads back saved
    // state.
    EXPECT_EQ(a.out, b.out);
}

TEST(GameScript, BadGameCommandsNameTheLine) {
    struct Case {
        const char* line;
        const char* expected;
    };
    // 12 is the first number past the last stack, 11.
    const Case cases[] = {
        {"tap stack 12", "from 0 to 11"},
        {"tap stack x", "tap stack N"},
        {"press jump", "press deal|merge|shuffle"},
        {"dump everything", "expected 'dump'"},
    };
    for (const auto& c : cases) {
        TempDir data;
        auto run = RunGame(Headless(data), std::string("frames 1\n") + c.line + "\n");
        EXPECT_EQ(run.status, 2) << c.line;
        EXPECT_NE(run.err.find("script line 2"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.line << ": " << run.err;
    }
}

}  // namespace

namespace {

TEST(GameScript, UnreadableDeploymentFileStopsTheStartWithAClearError) {
    TempDir data;
    const auto file = data.path() / "deployment.json";
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // game starts.
    std::ofstream(file) << "{ not json";
    auto run = RunGame({"--headless", "--data-dir", (data.path() / "d").string(), "--deployment",
                        file.string(), "--script", "-"},
                       "dump\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("deployment.json"), std::string::npos) << run.err;
    // Empty output shows that the script's dump was never run.
    EXPECT_TRUE(run.out.empty());
}

}  // namespace
