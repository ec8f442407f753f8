/*
 * Exercises the static Settings calls in three states: an engine with no store bound, a store
 * bound and later unbound, and no engine at all. Reads and writes made through Settings are
 * compared with what the store itself holds, and a log capture shows what was warned about. The
 * first fixture owns an engine for its whole life and clears the binding on both sides of a test,
 * while the second must run without one.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Support/ScratchFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class SettingsFacadeTest : public ScratchFolderTest<> {
  protected:
    SettingsFacadeTest() : ScratchFolderTest("settings-facade") {}
    void SetUp() override {
        ScratchFolderTest::SetUp();
        Settings::Bind(nullptr);
    }
    void TearDown() override {
        Settings::Bind(nullptr);
        ScratchFolderTest::TearDown();
    }

    // Adds 0 or 1 for each line, giving the exact number of warnings; Contains alone could not
    // tell one warning from five.
    static size_t Warnings(const Log::Capture& capture) {
        size_t count = 0;
        for (const auto& line : capture.Lines())
            count += line.level == LogLevel::Warning;
        return count;
    }

    // As a member it exists before SetUp and outlives TearDown, so both Bind calls have an engine
    // to act on.
    Engine engine_;
};

TEST_F(SettingsFacadeTest, UnboundGivesDefaultsAndWarnsOnceWithTheFix) {
    Log::Capture capture;
    EXPECT_EQ(Settings::GetInt("coins", 12), 12);
    EXPECT_EQ(Settings::GetFloat("volume", 0.75f), 0.75f);
    EXPECT_EQ(Settings::GetString("name", "guest"), "guest");
    EXPECT_FALSE(Settings::HasKey("coins"));
    EXPECT_TRUE(capture.Lines().empty()) << "reading without a store is not an error";

    // This first write brings the warning, which is why it must name "coins"; the four calls after
    // it stay silent.
    Settings::SetInt("coins", 1);
    Settings::SetFloat("volume", 1);
    Settings::SetString("name", "x");
    Settings::DeleteKey("coins");
    Settings::DeleteAll();
    EXPECT_EQ(Warnings(capture), 1u) << "one warning, not one per write";
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "coins"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Settings::Bind"));
    EXPECT_FALSE(Settings::HasKey("coins"));
}

TEST_F(SettingsFacadeTest, BoundCallsReachTheStoreAndUnbindingStopsThem) {
    SettingsStore store(folder_ / "settings.db");
    Settings::Bind(&store);
    Settings::SetInt("coins", 5);
    Settings::SetFloat("volume", 0.25f);
    Settings::SetString("name", "Ada");
    EXPECT_EQ(store.GetInt("coins"), 5);
    EXPECT_EQ(store.GetFloat("volume"), 0.25f);
    store.SetString("level", "3-2");
    EXPECT_EQ(Settings::GetString("level"), "3-2");
    EXPECT_EQ(Settings::GetInt("level", -1), -1) << "type mismatch gives the default";
    Settings::DeleteKey("coins");
    EXPECT_FALSE(store.HasKey("coins"));
    EXPECT_TRUE(Settings::HasKey("name"));
    Settings::DeleteAll();
    EXPECT_TRUE(store.All().empty());

    // The 9 goes straight into the store, so the later write of 10 would show if the old binding
    // still held.
    store.SetInt("coins", 9);
    Settings::Bind(nullptr);
    Log::Capture capture;
    EXPECT_EQ(Settings::GetInt("coins", -1), -1);
    Settings::SetInt("coins", 10);
    EXPECT_EQ(store.GetInt("coins"), 9) << "an unbound write must not reach the old store";
    EXPECT_EQ(Warnings(capture), 1u) << "unbinding again warns again";
}

// Bound stores belong to engines: before the first one is made there is nothing to bind to, and
// a store "bound" then must not quietly be the one every later engine plays on.
class SettingsWithoutAnEngine : public ScratchFolderTest<> {
  protected:
    SettingsWithoutAnEngine() : ScratchFolderTest("settings-no-engine") {}
};

TEST_F(SettingsWithoutAnEngine, BindingIsRefusedAndEveryWriteSaysItWentNowhere) {
    // A live engine would accept the binding, so the test stops here if one is left over.
    ASSERT_EQ(Engine::TryCurrent(), nullptr);
    SettingsStore store(folder_ / "settings.db");
    Log::Capture capture;
    Settings::Bind(&store);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "no engine is running"));
    Settings::SetInt("coins", 3);
    Settings::SetInt("coins", 4);
    EXPECT_FALSE(store.HasKey("coins"));
    EXPECT_EQ(Settings::GetInt("coins", -1), -1);
    size_t writes = 0;
    // Counts just the lines that name SetInt, leaving out the refusal logged by Bind in the same
    // capture.
    for (const auto& line : capture.Lines())
        writes += line.text.find("Settings::SetInt") != std::string::npos;
    EXPECT_EQ(writes, 2u) << "with no engine to remember a warning, each write is told";
    Engine engine;
    EXPECT_EQ(Settings::GetInt("coins", -1), -1) << "the refused binding did not wait for it";
}

}  // namespace
}  // namespace engine
