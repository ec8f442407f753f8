// One owner per purchase, against the embedded sandbox: the player's own confirmation is never
// dropped behind a question of the journal, the order's own service confirms it, answers that
// are no payment credit nothing whichever service gives them, and a restart with several open
// orders credits the paid ones within seconds.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "App/EmbeddedSandbox.h"
#include "App/GameHost.h"
#include "App/Headless/CheckoutCommands.h"
#include "App/Headless/GameCommands.h"
#include "App/Headless/NetCommands.h"
#include "App/Headless/ScriptRunner.h"
#include "App/Headless/ShopCommands.h"
#include "Deposit/Journal/PendingOrderJournal.h"
#include "Deposit/WebCheckout/WebCheckoutCanvas.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/WebView/WebViewService.h"
#include "Net/Api/ApiHttpManager.h"
#include "Net/PayCenter/PayCenterHttpManager.h"
#include "Sandbox/FaultList.h"
#include "Sandbox/SandboxServer.h"
#include "Shell/Screens/UiManager.h"
#include "Support/EachEngine.h"
#include "Support/TempDir.h"

namespace {

using nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kQuery = "client/orders/query";
constexpr const char* kCommit = "charge/webview/commit";

// One game on the embedded sandbox, driven by script lines as a headless run would be.
class PurchaseOwnerTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Log::SetEcho(getenv("SHOP_ECHO") != nullptr); }
    void TearDown() override {
        runner_.reset();
        host_.reset();
    }

    void Start(bool payCenter = true, bool webView = false) {
        GameOptions options;
        options.dataDir = data_.path() / "game";
        options.seed = 7;
        options.webView = webView;
        const auto path = data_.path() / "deployment.json";
        std::ofstream(path) << json{{"payCenterUrl", "sandbox"}, {"isPayCenter", payCenter}}.dump();
        options.deployment = path;
        // The journal on the game's clock, so that its pauses pass in frames.
        OnEachEngine(options, [](engine::Engine& engine) {
            PendingOrderJournal::Of(engine).SetClock(
                [&engine] { return static_cast<int64_t>(engine.clock().WallNow()); });
        });
        host_ = std::make_unique<GameHost>(options);
        runner_ = std::make_unique<ScriptRunner>(*host_, out_);
        AddCheckoutCommands(*runner_);
        AddGameCommands(*runner_);
        AddNetCommands(*runner_);
        AddShopCommands(*runner_);
        Run("frames 2\npress shop\n");
        coinsBefore_ = UiManager::TotalCoins();
    }
    void Relaunch() {
        runner_.reset();
        host_.reset();
        Start(true);
    }

    sandbox::SandboxServer& Sandbox() { return host_->sandbox()->server(); }
    void Fault(const std::string& rule) { ASSERT_EQ(Sandbox().Faults().AddRules({rule}), ""); }
    // How many requests a counting rule (a delay of 1 ms, 100 times) has seen on its path.
    int Seen(const std::string& path) {
        for (const json& fault : Sandbox().Faults().Describe())
            if (fault["path"] == path)
                return 100 - fault["remaining"].get<int>();
        return 100;
    }

    void Run(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream errors;
        ASSERT_EQ(runner_->Run(in, errors), 0) << errors.str() << "\n" << script;
    }
    json Dump() {
        out_.str("");
        Run("dump\n");
        notices_.clear();
        const json dump = json::parse(out_.str());
        for (const json& notice : dump["notices"])
            notices_.push_back(notice);
        return dump;
    }
    bool FramesUntil(const std::function<bool()>& done, double seconds = 15) {
        const auto deadline = SteadyClock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (SteadyClock::now() > deadline)
                return false;
            host_->Frames(1);
        }
        return true;
    }
    // Frames no faster than the game's clock runs, so game time keeps to real time as in a
    // player's game: run flat out, a stall of the machine's while an answer is on its way would
    // count as many seconds of game time.
    bool FramesAtRealPace(const std::function<bool()>& done, double seconds = 15) {
        const auto start = SteadyClock::now();
        const auto deadline = start + std::chrono::duration<double>(seconds);
        const double frameSeconds = host_->options().frameSeconds;
        for (long frames = 1; !done(); ++frames) {
            if (SteadyClock::now() > deadline)
                return false;
            host_->Frames(1);
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<SteadyClock::duration>(
                            std::chrono::duration<double>(frames * frameSeconds)));
        }
        return true;
    }
    long long Credited() const { return UiManager::TotalCoins() - coinsBefore_; }
    // Packs of the size credited since the start; play adds a few coins of its own meanwhile.
    long long PacksCredited(long long packCoins) const {
        return (Credited() + packCoins / 4) / packCoins;
    }
    static std::string StateOf(const std::string& ref) {
        const auto order = PendingOrderJournal::Instance().Find(ref);
        return order ? order->state : "<none>";
    }
    // The newest order of the journal.
    static PendingOrder Newest() {
        PendingOrder newest;
        for (const PendingOrder& order : PendingOrderJournal::Instance().Orders())
            if (order.created_at >= newest.created_at)
                newest = order;
        return newest;
    }

    void TypeCard(const std::string& number, const std::string& date = "1230") {
        Run("card number " + number + "\ncard date " + date +
            "\ncard cvc 123\ncard first Ada\ncard last Byron\ncard email ada@example.com\n");
    }
    // The payer presses a button of the order's page in a browser of their own.
    void PressOnPage(const std::string& orderNo, const std::string& button) {
        httplib::Client payer(Sandbox().BaseUrl());
        const auto result = payer.Post("/checkout/" + orderNo + "/" + button);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 303);
    }
    // A PayPal order whose page the player opened and closed without paying.
    std::string AbandonedPayPal(int pack) {
        Run("press pack " + std::to_string(pack) + "\npress paypal\nsettle 10\n");
        Run("press checkout-close\nsettle 10\npress deposit-close\n");
        return Newest().order_no;
    }

    TempDir data_;
    std::ostringstream out_;
    std::unique_ptr<GameHost> host_;
    std::unique_ptr<ScriptRunner> runner_;
    long long coinsBefore_ = 0;
    std::vector<std::string> notices_;
};

// A quiet question about an older order holds the query path when the player's card is paid:
// the player's confirmation waits for the path instead of being dropped by the transport.
TEST_F(PurchaseOwnerTest, APlayersConfirmationWaitsForAJournalQuestionOnItsPath) {
    Start();
    const std::string older = AbandonedPayPal(2);
    ASSERT_FALSE(older.empty());
    Fault(std::string(kQuery) + ":delay=1500*1");
    ASSERT_TRUE(FramesUntil([] { return PayCenterHttpManager::IsPathBusy(kQuery); }, 30))
        << "the journal never asked about the older order";
    Run("press pack 1\npress credit-card\n");
    TypeCard("4242424242424242");
    Run("press card-confirm\n");
    ASSERT_TRUE(PayCenterHttpManager::IsPathBusy(kQuery)) << "the question was answered already";
    ASSERT_TRUE(FramesUntil([] { return Newest().state == order_state::kCredited; }));
    Run("settle 10\nwait 2\n");
    Dump();
    EXPECT_EQ(PacksCredited(500), 1);
    EXPECT_EQ(notices_.back(), "Purchase completed: 500 coins added");
    EXPECT_EQ(StateOf(older), order_state::kConfirming) << "the older order is still open";
}

struct NotPaidCase {
    const char* name;
    bool payCenter;
    int state;        // what the service answers for the order
    long long coins;  // credited for it
    const char* journal;
    const char* notice;  // null: the service's reason or a plain sentence of refusal
};

class NotPaid : public PurchaseOwnerTest, public ::testing::WithParamInterface<NotPaidCase> {};

// Refunding (4), refunded (5) and cancelled (9) are no payment, whether the game backend's
// commit or the pay center's query says so; paid (3) is the control. The pay-center order is a
// card left for the browser, asked about on the return to the foreground with its form closed.
TEST_P(NotPaid, AnAnswerThatIsNoPaymentCreditsNothing) {
    const NotPaidCase& c = GetParam();
    Start(c.payCenter);
    if (c.payCenter) {
        Run("press pack 1\npress credit-card\n");
        TypeCard("4000000000003063");
        Run("press card-confirm\nsettle 10\npress card-close\npress deposit-close\n");
        ASSERT_EQ(Newest().state, order_state::kCheckout);
        Fault(std::string(kQuery) + ":state=" + std::to_string(c.state));
        Run("focus off\nfocus on\nsettle 10\nwait 2\n");
    } else {
        Run("press pack 1\npress paypal\nsettle 10\n");
        ASSERT_EQ(Newest().state, order_state::kCheckout);
        Fault(std::string(kCommit) + ":state=" + std::to_string(c.state));
        Run("press checkout-commit\nsettle 10\nwait 2\n");
    }
    const json dump = Dump();
    EXPECT_EQ(Credited(), c.coins);
    EXPECT_EQ(Newest().state, c.journal);
    ASSERT_FALSE(notices_.empty());
    if (c.notice) {
        EXPECT_EQ(notices_.back(), c.notice);
    } else {
        EXPECT_NE(notices_.back(), "Checking your payment…");
        EXPECT_NE(notices_.back(), "Payment cancelled");
        EXPECT_EQ(notices_.back().find("Purchase completed"), std::string::npos);
    }
    EXPECT_FALSE(dump["card"]["shown"]);
}

INSTANTIATE_TEST_SUITE_P(
    States, NotPaid,
    ::testing::Values(
        NotPaidCase{"CommitRefunding", false, 4, 0, "failed", nullptr},
        NotPaidCase{"CommitRefunded", false, 5, 0, "failed", nullptr},
        NotPaidCase{"CommitCancelled", false, 9, 0, "cancelled", "Payment cancelled"},
        NotPaidCase{"CommitPaid", false, 3, 500, "credited", "Purchase completed: 500 coins added"},
        NotPaidCase{"QueryRefunding", true, 4, 0, "failed", nullptr},
        NotPaidCase{"QueryRefunded", true, 5, 0, "failed", nullptr},
        NotPaidCase{"QueryCancelled", true, 9, 0, "cancelled", "Payment cancelled"},
        NotPaidCase{"QueryPaid", true, 3, 500, "credited", "Purchase completed: 500 coins added"}),
    [](const auto& info) { return std::string(info.param.name); });

// The journal's quiet question about a card left for the browser is out when the player comes
// back: the player's confirmation waits for the path, and the quiet answer, which closes the
// order, is the one the player hears; the confirmation's own answer then finds nothing to say.
TEST_F(PurchaseOwnerTest, AQuietAnswerThatClosesTheOrderIsToldToThePlayerWaitingForIt) {
    Start();
    Run("press pack 1\npress credit-card\n");
    TypeCard("4000000000003063");
    Run("press card-confirm\nsettle 10\npress card-close\npress deposit-close\n");
    const PendingOrder order = Newest();
    ASSERT_EQ(order.state, order_state::kCheckout);
    PressOnPage(order.order_no, "cancel");
    Fault(std::string(kQuery) + ":delay=1500*1");
    ASSERT_TRUE(FramesUntil([] { return PayCenterHttpManager::IsPathBusy(kQuery); }, 30))
        << "the journal never asked about the order";
    Run("focus off\nfocus on\nsettle 10\nwait 2\n");
    Dump();
    EXPECT_EQ(StateOf(order.ref), order_state::kCancelled);
    ASSERT_FALSE(notices_.empty());
    EXPECT_EQ(notices_.back(), "Payment cancelled");
    EXPECT_EQ(Credited(), 0);
}

// A card whose expiry month is in the current year is still good: the form lets it through and
// the pay center charges it.
TEST_F(PurchaseOwnerTest, ACardExpiringThisYearIsTakenByTheForm) {
    Start();
    Run("press pack 1\npress credit-card\n");
    const std::time_t now = static_cast<std::time_t>(host_->engine().clock().WallNow());
    std::tm utc{};
    gmtime_r(&now, &utc);
    TypeCard("4242424242424242", "12" + std::to_string((utc.tm_year + 1900) % 100));
    ASSERT_TRUE(Dump()["card"]["confirm"]);
    Run("press card-confirm\nsettle 10\nwait 2\n");
    EXPECT_EQ(Credited(), 500);
}

// After a restart five orders are open: two paid while the game was closed, a page abandoned, a
// card waiting for a form, a page cancelled. Asked one at a time, most likely paid and newest
// first, both paid ones are credited within seconds, and none twice.
TEST_F(PurchaseOwnerTest, ARestartWithFiveOpenOrdersCreditsBothPaidOnesWithinTenSeconds) {
    Start();
    const std::string abandoned = AbandonedPayPal(1);
    Run("press pack 1\npress credit-card\n");
    TypeCard("4000000000000077");
    Run("press card-confirm\nsettle 10\npress card-close\npress deposit-close\n");
    const std::string waitForm = Newest().order_no;
    // Each of another pack: a second PayPal order of a pack whose outcome is open reuses it.
    const std::string cancelled = AbandonedPayPal(4);
    const std::string paidA = AbandonedPayPal(2);
    const std::string paidB = AbandonedPayPal(3);
    for (const std::string& no : {abandoned, waitForm, cancelled, paidA, paidB})
        ASSERT_FALSE(no.empty());
    ASSERT_EQ(PendingOrderJournal::Instance().Orders().size(), 5u);
    runner_.reset();
    host_.reset();
    {
        // The payer pays two pages and cancels one in a browser of their own, the game closed.
        GameOptions options;
        sandbox::SandboxServer::Options sandboxOptions;
        sandboxOptions.dataDir = data_.path() / "game" / "sandbox";
        sandboxOptions.keys = sandbox::LoadOrDrawKeys(sandboxOptions.dataDir / "keys.json");
        sandbox::SandboxServer server(std::move(sandboxOptions));
        httplib::Client payer(server.BaseUrl());
        for (const auto& [no, button] : std::vector<std::pair<std::string, std::string>>{
                 {paidA, "pay"}, {paidB, "pay"}, {cancelled, "cancel"}})
            ASSERT_EQ(payer.Post("/checkout/" + no + "/" + button)->status, 303);
    }
    const long long initial = coinsBefore_;
    const auto started = SteadyClock::now();
    Start();
    const double gameStart = host_->engine().time().time;
    ASSERT_TRUE(FramesAtRealPace([&] {
        return StateOf(paidA) == order_state::kCredited && StateOf(paidB) == order_state::kCredited;
    }));
    const double gameSeconds = host_->engine().time().time - gameStart;
    const double realSeconds = std::chrono::duration<double>(SteadyClock::now() - started).count();
    std::printf("both paid orders credited %.2f s of game time, %.2f s real, after the start\n",
                gameSeconds, realSeconds);
    EXPECT_LE(gameSeconds, 10.0);
    Run("settle 10\nwait 20\nsettle 10\n");
    // Play adds a few coins of its own meanwhile (an ad break gives 10 a game minute).
    const long long gained = UiManager::TotalCoins() - initial;
    EXPECT_GE(gained, 1000 + 2000);
    EXPECT_LT(gained, 1000 + 2000 + 200) << "each paid pack once, nothing for the others";
    EXPECT_EQ(StateOf(cancelled), order_state::kCancelled);
    EXPECT_EQ(StateOf(abandoned), order_state::kConfirming);
    EXPECT_NE(StateOf(waitForm), order_state::kCredited);
}

// The 3-D Secure card is a pay-center order even where the game backend serves the other
// channels: its page's end is confirmed at the pay center, and the backend is never asked.
TEST_F(PurchaseOwnerTest, TheThreeDSecureCardUnderAGameBackendDeploymentIsCreditedInTheSameRun) {
    Start(false, true);
    if (!engine::WebViewService::Current().BrowserAvailable())
        GTEST_SKIP() << "no headless browser on this machine";
    Fault(std::string(kCommit) + ":delay=1*100");
    Run("press pack 1\npress credit-card\n");
    TypeCard("4000002760003184");
    Run("press card-confirm\n");
    ASSERT_TRUE(FramesUntil([] { return Newest().state == order_state::kCredited; }, 40))
        << "state " << Newest().state;
    Run("settle 10\nwait 2\n");
    const json dump = Dump();
    EXPECT_EQ(PacksCredited(500), 1);
    EXPECT_EQ(Seen(kCommit), 0) << "the game backend was asked about a pay-center order";
    for (const std::string& notice : notices_)
        EXPECT_EQ(notice.find("did not go through"), std::string::npos) << notice;
    EXPECT_FALSE(dump["card"]["shown"]) << "the paid card's form is closed, not left filled in";
}

}  // namespace
