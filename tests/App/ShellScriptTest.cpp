#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ProcessRun.h"

namespace {

std::vector<std::string> Headless(const TempDir& data) {
    return {"--headless", "--data-dir", data.path().string(), "--seed", "3", "--script", "-"};
}

nlohmann::json Dump(const ProcessResult& run, size_t index) {
    auto lines = run.OutLines();
    return index < lines.size() ? nlohmann::json::parse(lines[index]) : nlohmann::json();
}

// Settings switches go through the real settings screen and stay off after a relaunch; the
// bridge lists the device calls made since the previous dump.
TEST(ShellScript, SwitchesAndDeviceCallsShowInTheDump) {
    TempDir data;
    auto run = RunGame(Headless(data),
                       "wait 3\ndump\npress settings\npress vibrate\n"
                       "press sound\ndump\nrelaunch\nwait 3\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    auto before = Dump(run, 0), after = Dump(run, 1), relaunched = Dump(run, 2);
    EXPECT_TRUE(before["sound"]);
    EXPECT_TRUE(before["vibrate"]);
    EXPECT_FALSE(after["sound"]);
    EXPECT_FALSE(after["vibrate"]);
    EXPECT_FALSE(relaunched["sound"]);
    EXPECT_FALSE(relaunched["vibrate"]);
    EXPECT_EQ(relaunched["gameCounter"], before["gameCounter"].get<int>() + 1);
    EXPECT_EQ(relaunched["userId"], before["userId"]) << "the user id is drawn once and kept";
    for (const auto& call : relaunched["bridge"])
        EXPECT_EQ(call.get<std::string>().rfind("vibrate", 0), std::string::npos)
            << "no vibration once it is switched off: " << call;
}

TEST(ShellScript, TappingTheAdStackRentsItWithACountdown) {
    TempDir data;
    auto run = RunGame(Headless(data), "wait 3\ndump\ntap adstack\nwait 2\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    auto before = Dump(run, 0), renting = Dump(run, 1);
    const int stack = before["adStack"];
    ASSERT_GE(stack, 0);
    EXPECT_EQ(before["stacks"][stack]["status"], "Ads");
    EXPECT_FALSE(before["rent"]["running"]);
    EXPECT_TRUE(renting["rent"]["running"]);
    EXPECT_EQ(renting["stacks"][stack]["status"], "Open");
    EXPECT_EQ(renting["rent"]["text"], "57");
}

// A player who selects on the taught stack instead of moving onto it would finish the move step
// without a merge to press: the tutorial lays the taught board again and starts over. At the
// merge step the board still takes taps.
TEST(ShellScript, AMoveStepEndedWithoutAMergeStartsOverOnTheTaughtBoard) {
    TempDir data;
    auto run = RunGame(Headless(data),
                       "wait 2\ntap stack 0\ntap stack 0\ntap stack 2\nwait 0.5\ndump\n"
                       "tap stack 0\ntap stack 2\nwait 1.5\ntap stack 1\nwait 0.5\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    auto again = Dump(run, 0), merging = Dump(run, 1);
    EXPECT_EQ(again["tutorial"]["step"], 0);
    EXPECT_EQ(again["stacks"][0]["coins"].size(), 8u);
    EXPECT_EQ(again["stacks"][2]["coins"].size(), 7u);
    EXPECT_EQ(again["selected"]["stack"], -1);
    EXPECT_EQ(merging["tutorial"]["step"], 2) << "the merge step";
    EXPECT_EQ(merging["stacks"][2]["status"], "Merge");
    EXPECT_EQ(merging["buttons"]["merge"]["interactable"], true);
    EXPECT_EQ(merging["selected"]["stack"], 1) << "the board takes taps while the step waits";
}

// A rented stack left empty has no coins to hand on when its time is up: it is the empty open
// stack the emptying looks for, and it offers renting again at once.
TEST(ShellScript, AnEmptyRentedStackTurnsBackIntoTheAdStackWhenItsTimeIsUp) {
    TempDir data;
    auto run = RunGame(Headless(data), "wait 3\ntap adstack\nwait 61\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    auto dump = Dump(run, 0);
    const int stack = dump["adStack"];
    ASSERT_GE(stack, 0);
    EXPECT_FALSE(dump["rent"]["running"]);
    EXPECT_EQ(dump["stacks"][stack]["status"], "Ads");
}

TEST(ShellScript, ShellCommandsRefuseWhatTheyDoNotKnow) {
    for (const char* line : {"press lever", "focus maybe", "tap adstack now"}) {
        TempDir data;
        auto run = RunGame(Headless(data), std::string(line) + "\n");
        EXPECT_EQ(run.status, 2) << line;
        EXPECT_NE(run.err.find("script line 1: expected"), std::string::npos) << run.err;
    }
}

}  // namespace
