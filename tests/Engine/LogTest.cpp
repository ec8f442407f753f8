/*
 * Checks that captured log lines keep their level and raw text, and that colour tags turn into
 * ANSI escapes when rendering for a terminal and pass through untouched otherwise.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Log.h"

namespace engine {
namespace {

TEST(Log, CaptureRecordsLevelsAndKeepsColourTagsAsText) {
    Log::SetEcho(false);
    Log::Capture capture;
    Log::Warning("<color=yellow>careful</color>");
    Log::Error("broken");
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0].text, "<color=yellow>careful</color>");
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "broken"));
    EXPECT_FALSE(capture.Contains(LogLevel::Normal, "broken"));
    // Echo is a static setting that outlives this test, so it is switched back on.
    Log::SetEcho(true);
}

TEST(Log, RenderTurnsTagsIntoAnsiOnlyOnATerminal) {
    const std::string tagged = "<color=red>x</color> <color=#00ff80>y</color>";
    EXPECT_EQ(Log::Render(tagged, false), tagged);
    // Each hex pair becomes a decimal number: #00ff80 gives 0;255;128.
    EXPECT_EQ(Log::Render(tagged, true), "\x1b[31mx\x1b[0m \x1b[38;2;0;255;128my\x1b[0m");
    // Unknown or malformed colours drop their tag; an unclosed tag stays as text.
    EXPECT_EQ(Log::Render("<color=#zz0000>a</color>", true), "a\x1b[0m");
    EXPECT_EQ(Log::Render("<color=red", true), "<color=red");
}

}  // namespace
}  // namespace engine
