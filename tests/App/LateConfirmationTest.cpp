#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "App/EmbeddedSandbox.h"
#include "App/GameHost.h"
#include "App/Headless/GameCommands.h"
#include "App/Headless/NetCommands.h"
#include "App/Headless/ScriptRunner.h"
#include "App/Headless/ShopCommands.h"
#include "Deposit/Journal/PendingOrderJournal.h"
#include "Engine/Core/Log.h"
#include "Engine/UI/Graphic.h"
#include "Net/Api/ApiHttpManager.h"
#include "ProcessRun.h"
#include "Sandbox/FaultList.h"
#include "Sandbox/OrderStore.h"
#include "Sandbox/SandboxKeys.h"
#include "Sandbox/SandboxServer.h"
#include "Support/EachEngine.h"
#include "Support/RunUntil.h"
#include "Support/TempDir.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kCommit = "charge/webview/commit";
constexpr int kAskCount = 100;

// The player's browser presses a button of the checkout page while the game is not running:
// the sandbox serves its pages from the game's data folder, as the game's own would.
void PressCheckoutButton(const fs::path& gameFolder, const std::string& ref,
                         const std::string& button, int state) {
    const fs::path folder = gameFolder / "sandbox";
    sandbox::SandboxServer::Options options;
    options.dataDir = folder;
    options.keys = sandbox::LoadOrDrawKeys(folder / "keys.json");
    sandbox::SandboxServer server(std::move(options));
    httplib::Client client(server.BaseUrl());
    const auto result = client.Post("/checkout/" + ref + "/" + button);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 303);
    const auto order = server.Orders().FindByOrderNo(ref);
    ASSERT_TRUE(order);
    EXPECT_EQ(static_cast<int>(order->state), state);
}

// The game-backend shop on the embedded sandbox, quit and started again on one data folder as
// the player would, with the sandbox's checkout page pressed while the game is not running.
// The journal's clock is the test's, so its pauses are stepped through exactly.
class LateConfirmation : public ::testing::Test {
  protected:
    void SetUp() override { engine::Log::SetEcho(std::getenv("SHOP_ECHO") != nullptr); }
    void TearDown() override { Quit(); }

    void Launch() {
        GameOptions options;
        options.dataDir = GameFolder();
        options.seed = 7;
        options.webView = false;
        const fs::path deployment = data_.path() / "deployment.json";
        std::ofstream(deployment) << json{
            {"payCenterUrl", "sandbox"},
            {"isPayCenter", false}}.dump();
        options.deployment = deployment;
        OnEachEngine(options, [this](engine::Engine& engine) {
            TransportContext::Of(engine).gameBackend.timeoutScale = 0.05;
            PendingOrderJournal::Of(engine).SetClock([this] { return now_; });
        });
        host_ = std::make_unique<GameHost>(options);
        runner_ = std::make_unique<ScriptRunner>(*host_, out_);
        AddGameCommands(*runner_);
        AddNetCommands(*runner_);
        AddShopCommands(*runner_);
    }
    void Quit() {
        runner_.reset();
        host_.reset();
    }
    fs::path GameFolder() const { return data_.path() / "game"; }

    void Run(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream errors;
        ASSERT_EQ(runner_->Run(in, errors), 0) << errors.str() << "\n" << script;
    }
    json Dump() {
        out_.str("");
        Run("dump\n");
        return json::parse(out_.str());
    }
    static json OrderIn(const json& dump, const std::string& ref) {
        for (const json& order : dump["orders"])
            if (order["ref"] == ref || order["order_id"] == ref)
                return order;
        return nullptr;
    }

    // Buys pack 2 with PayPal up to its open checkout page; the order's reference.
    std::string OpenCheckout() {
        Run("frames 2\npress shop\npress pack 2\npress paypal\nsettle 10\n");
        const json dump = Dump();
        EXPECT_EQ(dump["opened"].size(), 1u) << dump["opened"];
        for (const json& order : dump["orders"])
            if (order["path"] == "game" && order["state"] == "checkout")
                return order["order_id"];
        ADD_FAILURE() << "no open game-backend order: " << dump["orders"];
        return "";
    }

    void PressOnPage(const std::string& ref, const std::string& button, int state) {
        PressCheckoutButton(GameFolder(), ref, button, state);
    }

    // From here on each commit is answered a little late, and counted.
    void CountAsks() {
        ASSERT_EQ(host_->sandbox()->server().Faults().AddRules(
                      {std::string(kCommit) + ":delay=500*" + std::to_string(kAskCount)}),
                  "");
    }
    int Asks() {
        for (const json& fault : host_->sandbox()->server().Faults().Describe())
            if (fault["path"] == kCommit)
                return kAskCount - fault["remaining"].get<int>();
        return kAskCount;
    }

    bool FramesUntilCredited(const std::string& ref) {
        return RunUntil(
            host_->engine(),
            [&] {
                const auto order = PendingOrderJournal::Instance().Find(ref);
                return order && order->state == order_state::kCredited;
            },
            std::chrono::seconds(10));
    }

    // The window's banner, which stays empty while there is nothing to tell.
    std::string Banner() {
        engine::GameObject* text = host_->engine().Find("NoticeBanner/Panel/Text");
        if (!text || !text->activeInHierarchy())
            return "";
        return text->GetComponent<engine::Text>()->text;
    }

    TempDir data_;
    std::ostringstream out_;
    std::unique_ptr<GameHost> host_;
    std::unique_ptr<ScriptRunner> runner_;
    int64_t now_ = 1'800'000'000;
};

TEST_F(LateConfirmation, APackPaidWhileTheGameWasClosedIsCreditedOnceAtTheNextStart) {
    Launch();
    const std::string ref = OpenCheckout();
    ASSERT_FALSE(ref.empty());
    const int coins = Dump()["coins"];
    const int packCoins = PendingOrderJournal::Instance().Find(ref)->pack.posision;
    ASSERT_GT(packCoins, 0);
    Quit();
    PressOnPage(ref, "pay", 3);

    Launch();
    // Frame by frame, so the banner is looked at before its few seconds are over however long
    // the exchange takes here.
    ASSERT_TRUE(FramesUntilCredited(ref));
    Run("frames 1\n");
    EXPECT_EQ(Banner(), "Purchase completed: " + std::to_string(packCoins) + " coins added");
    Run("settle 10\nwait 1\n");
    const std::string notice = "Purchase completed: " + std::to_string(packCoins) + " coins added";
    json dump = Dump();
    EXPECT_EQ(OrderIn(dump, ref)["state"], "credited");
    EXPECT_EQ(dump["coins"], coins + packCoins);
    EXPECT_EQ(dump["notices"], json::array({notice}));
    EXPECT_EQ(dump["waiting"], json::array());
    Run("wait 7\n");
    EXPECT_EQ(Banner(), "");

    Quit();
    Launch();
    Run("settle 10\nwait 1\n");
    dump = Dump();
    EXPECT_EQ(OrderIn(dump, ref)["state"], "credited");
    EXPECT_EQ(dump["coins"], coins + packCoins);
    EXPECT_EQ(dump["notices"], json::array());
}

// The check at start finds the order unpaid; it is asked again after the short pause and on
// every return to the foreground, each time without the waiting overlay.
TEST_F(LateConfirmation, AnUnpaidOrderStaysOpenAndIsAskedAgainQuietly) {
    Launch();
    const std::string ref = OpenCheckout();
    ASSERT_FALSE(ref.empty());
    const int coins = Dump()["coins"];
    const int packCoins = PendingOrderJournal::Instance().Find(ref)->pack.posision;
    Quit();

    Launch();
    Run("settle 10\n");
    EXPECT_EQ(OrderIn(Dump(), ref)["state"], "checkout");
    CountAsks();
    now_ += PendingOrderJournal::kStillPayingSeconds - 1;
    Run("frames 30\nsettle 10\n");
    EXPECT_EQ(Asks(), 0);

    now_ += 1;
    Run("frames 2\n");
    ASSERT_TRUE(ApiHttpManager::uniqueAPIs().contains(kCommit)) << "no commit in flight";
    EXPECT_EQ(Dump()["waiting"], json::array());
    Run("settle 10\n");
    EXPECT_EQ(Asks(), 1);

    Run("focus off\nfocus on\nframes 1\n");
    ASSERT_TRUE(ApiHttpManager::uniqueAPIs().contains(kCommit)) << "no commit in flight";
    EXPECT_EQ(Dump()["waiting"], json::array());
    Run("settle 10\nwait 1\n");
    EXPECT_EQ(Asks(), 2);
    const json dump = Dump();
    EXPECT_EQ(OrderIn(dump, ref)["state"], "checkout");
    // The waits let minutes of play pass, which earn coins of their own, but not a pack.
    EXPECT_LT(dump["coins"].get<int>(), coins + packCoins);
    EXPECT_EQ(dump["notices"], json::array());
}

TEST_F(LateConfirmation, AnOrderCancelledOnThePageIsClosedAndNotAskedAgain) {
    Launch();
    const std::string ref = OpenCheckout();
    ASSERT_FALSE(ref.empty());
    const int coins = Dump()["coins"];
    Quit();
    PressOnPage(ref, "cancel", 9);

    Launch();
    Run("settle 10\nwait 1\n");
    json dump = Dump();
    EXPECT_EQ(OrderIn(dump, ref)["state"], "cancelled");
    EXPECT_EQ(dump["coins"], coins);
    EXPECT_EQ(dump["notices"], json::array());
    CountAsks();
    now_ += PendingOrderJournal::kLongestRetrySeconds;
    Run("frames 30\nfocus off\nfocus on\nsettle 10\n");
    EXPECT_EQ(Asks(), 0);
}

// The headless program itself: the credit found at start is in the dump's notices and is
// reported on standard error, where the window would show its banner.
TEST(LateConfirmationRun, TheHeadlessRunnerShowsThePackCreditedAtStart) {
    TempDir data;
    const fs::path game = data.path() / "game";
    const fs::path deployment = data.path() / "deployment.json";
    std::ofstream(deployment) << json{{"payCenterUrl", "sandbox"}, {"isPayCenter", false}}.dump();
    const std::vector<std::string> args = {"--headless",
                                           "--seed",
                                           "7",
                                           "--data-dir",
                                           game.string(),
                                           "--deployment",
                                           deployment.string(),
                                           "--no-webview",
                                           "--script",
                                           "-"};
    const auto LastDump = [](const ProcessResult& run) {
        json last;
        for (const std::string& line : run.OutLines()) {
            json parsed = json::parse(line, nullptr, false);
            if (parsed.is_object() && parsed.contains("orders"))
                last = parsed;
        }
        return last;
    };
    const auto buy =
        RunGame(args, "wait 1\npress shop\npress pack 2\npress paypal\nsettle 10\ndump\n");
    ASSERT_EQ(buy.status, 0) << buy.err;
    const json bought = LastDump(buy);
    ASSERT_EQ(bought["orders"].size(), 1u) << buy.out;
    const std::string ref = bought["orders"][0]["order_id"];
    PressCheckoutButton(game, ref, "pay", 3);

    const auto next = RunGame(args, "settle 10\nwait 1\ndump\n");
    ASSERT_EQ(next.status, 0) << next.err;
    const json dump = LastDump(next);
    EXPECT_EQ(dump["orders"][0]["state"], "credited") << next.out;
    EXPECT_EQ(dump["coins"].get<int>(), bought["coins"].get<int>() + 1000);
    EXPECT_EQ(dump["notices"], json::array({"Purchase completed: 1000 coins added"}));
    EXPECT_NE(next.err.find("notice: Purchase completed: 1000 coins added"), std::string::npos)
        << next.err;
}

}  // namespace
