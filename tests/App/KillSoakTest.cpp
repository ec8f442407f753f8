#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "Game/Stacks/CoinNo.h"
#include "ProcessRun.h"
#include "Support/StoreIntegrity.h"
#include "Support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using WallClock = std::chrono::system_clock;

// How many kills a run makes: a short run by default, the long soak through COINSTACK_KILLS.
int KillCount() {
    const char* wanted = std::getenv("COINSTACK_KILLS");
    return wanted ? std::max(1, std::atoi(wanted)) : 30;
}

// Starts a bot game on the folder with its output thrown away.
pid_t StartBot(const fs::path& dataDir, int seed) {
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        const std::string dir = dataDir.string(), seedText = std::to_string(seed);
        execl(COINSTACK_BINARY, COINSTACK_BINARY, "--headless", "--seed", seedText.c_str(),
              "--data-dir", dir.c_str(), "--bot", "100000", static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// The newest write to the store, whichever of its files took it.
std::optional<WallClock::time_point> LastWrite(const fs::path& file) {
    std::optional<WallClock::time_point> newest;
    for (const fs::path& part : {file, fs::path(file.string() + "-wal")}) {
        std::error_code ec;
        const auto written = fs::last_write_time(part, ec);
        if (ec)
            continue;
        const auto wall = std::chrono::time_point_cast<WallClock::duration>(
            std::chrono::file_clock::to_sys(written));
        newest = newest ? std::max(*newest, wall) : wall;
    }
    return newest;
}

// What is wrong with the board a restarted game shows, or nothing.
std::string BoardFaults(const nlohmann::json& dump) {
    if (!dump.contains("coins") || dump["coins"].get<long long>() < 0)
        return "balance missing or negative";
    for (const auto& stack : dump.value("stacks", nlohmann::json::array())) {
        const auto& coins = stack["coins"];
        if (coins.size() > 10)
            return "stack " + stack["name"].get<std::string>() + " holds " +
                   std::to_string(coins.size()) + " coins";
        for (const auto& coin : coins)
            if (!ParseCoinNo(coin.get<std::string>()))
                return "coin " + coin.dump() + " has no valid name";
    }
    return "";
}

nlohmann::json DumpAfterRestart(const fs::path& dataDir) {
    const ProcessResult run = RunGame(
        {"--headless", "--data-dir", dataDir.string(), "--script", "-"}, "frames 2\ndump\n");
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& line : run.OutLines())
        if (auto parsed = nlohmann::json::parse(line, nullptr, false);
            parsed.is_object() && parsed.contains("stacks"))
            return parsed;
    ADD_FAILURE() << "no dump in: " << run.out << run.err;
    return {};
}

// Bot play on one data folder, killed at random instants: every restart finds a sound store, a
// consistent board, and nothing older than the writer's interval missing from the disk.
TEST(KillSoak, BotPlayKilledAtRandomInstantsKeepsASoundStore) {
    TempDir dataDir;
    const fs::path store = dataDir.path() / "settings.db";
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> runFor(150, 900);  // ms
    const int kills = KillCount();
    std::vector<double> lostMs;
    int beforeFirstCommit = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const auto started = WallClock::now();
        const pid_t game = StartBot(dataDir.path(), kill);
        usleep(static_cast<useconds_t>(runFor(random)) * 1000);
        const auto killedAt = WallClock::now();
        ::kill(game, SIGKILL);
        int status = 0;
        waitpid(game, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended by itself before kill " << kill;
        const auto written = LastWrite(store);
        if (written && *written >= started)
            lostMs.push_back(
                std::chrono::duration<double, std::milli>(killedAt - *written).count());
        else
            ++beforeFirstCommit;
        ASSERT_EQ(IntegrityOf(store), "ok") << "after kill " << kill;
        ASSERT_EQ(BoardFaults(DumpAfterRestart(dataDir.path())), "") << "after kill " << kill;
    }
    ASSERT_FALSE(lostMs.empty());
    std::sort(lostMs.begin(), lostMs.end());
    const double worst = lostMs.back();
    const double p99 = lostMs[lostMs.size() * 99 / 100];
    std::printf(
        "kills %d, killed before the first commit %d, unsaved span ms: median %.0f, p99 "
        "%.0f, worst %.0f\n",
        kills, beforeFirstCommit, lostMs[lostMs.size() / 2], p99, worst);
    // The writer commits every 250 ms while play goes on; a loaded machine may delay a commit a
    // little, never by a whole second interval.
    EXPECT_LE(p99, 400.0);
    EXPECT_LE(worst, 1000.0);
}

}  // namespace
