/*
 * Buys coin packs in a whole game on its embedded sandbox and checks what the player would see. A
 * test calls Start, adds fault rules that choose how the services answer, runs script presses,
 * then reads the JSON dump and the coins gained. Start has to come first: Fault, Run and Dump work
 * through the host and runner it builds, and Credited and ExpectSettled compare with the coin
 * total and state it records. The parameterised suites repeat the same steps over channels, faults
 * and test cards, while the single tests follow the browser return, the 3-D Secure page and the
 * closing of panels.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "App/EmbeddedSandbox.h"
#include "App/GameHost.h"
#include "App/Headless/GameCommands.h"
#include "App/Headless/NetCommands.h"
#include "App/Headless/ScriptRunner.h"
#include "App/Headless/ShopCommands.h"
#include "Deposit/Journal/PendingOrderJournal.h"
#include "Deposit/Panels/CreditCardUI.h"
#include "Deposit/WebCheckout/WebCheckoutCanvas.h"
#include "Engine/Core/Log.h"
#include "Net/Api/ApiHttpManager.h"
#include "Net/PayCenter/PayCenterHttpManager.h"
#include "Sandbox/FaultList.h"
#include "Sandbox/SandboxServer.h"
#include "Shell/Screens/UiManager.h"
#include "Support/EachEngine.h"
#include "Support/TempDir.h"

namespace {

using nlohmann::json;

// One game on the embedded sandbox, driven by script lines as a headless run would be.
class ShopFlow : public ::testing::Test {
  protected:
    // Setting SHOP_ECHO in the environment to any value, even 0, prints the log, because just its
    // presence is checked.
    void SetUp() override { engine::Log::SetEcho(getenv("SHOP_ECHO") != nullptr); }
    void TearDown() override {
        // The runner was built on the host, so it goes first, while the host still exists.
        runner_.reset();
        host_.reset();
    }

    // Builds the game with a fixed seed, registers the script commands, opens the shop and records
    // the baselines. With payCenter false the charges go to the game backend instead.
    void Start(bool payCenter = true) {
        GameOptions options;
        options.dataDir = data_.path() / "game";
        options.seed = 7;
        // The desktop checkout: the page goes to the system browser, which records it.
        options.webView = false;
        // A hanging service must not hold a test for the real time-outs.
        OnEachEngine(options, [](engine::Engine& engine) {
            // The time-outs belong to an engine's transport context, so the hook must be in the
            // options before the host is built from them. Both services are scaled, since tests
            // run against either one.
            TransportContext& transports = TransportContext::Of(engine);
            transports.payCenter.timeoutScale = 0.05;
            transports.gameBackend.timeoutScale = 0.05;
        });
        if (!payCenter) {
            const auto path = data_.path() / "deployment.json";
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the host reads it.
            std::ofstream(path) << json{{"payCenterUrl", "sandbox"}, {"isPayCenter", false}}.dump();
            options.deployment = path;
        }
        host_ = std::make_unique<GameHost>(options);
        runner_ = std::make_unique<ScriptRunner>(*host_, out_);
        AddGameCommands(*runner_);
        AddNetCommands(*runner_);
        AddShopCommands(*runner_);
        // The commands are registered above, before the first script uses them. The shop must be
        // open for the "press pack" lines of the tests.
        Run("frames 2\npress shop\n");
        // Both baselines are taken with the shop already open, so a settled flow means being back
        // in this state, not in the one right after launch.
        coinsBefore_ = UiManager::TotalCoins();
        startState_ = Dump()["state"];
    }

    // Takes one rule, written as a service path, a colon and the fault, such as
    // payments/paypal:status=500. AddRules answers with an empty text when it accepts the rule. A
    // failed ASSERT leaves just this helper, and the calling test runs on.
    void Fault(const std::string& rule) {
        ASSERT_EQ(host_->sandbox()->server().Faults().AddRules({rule}), "") << rule;
    }

    // Runs the lines through the runner kept since Start, so game state carries over from one call
    // to the next. A nonzero status fails the test and shows the errors with the script.
    void Run(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream errors;
        ASSERT_EQ(runner_->Run(in, errors), 0) << errors.str() << "\n" << script;
    }

    // Empties the shared output first, because the parser accepts a single JSON value and text
    // left from an earlier dump would make it throw.
    json Dump() {
        out_.str("");
        Run("dump\n");
        return json::parse(out_.str());
    }

    // The flow has ended and the game is playable again: no overlay, the board answers.
    void ExpectSettled(const json& dump) {
        // Compared with an empty array, not with json(), which is null and would not be equal to
        // it.
        EXPECT_EQ(dump["waiting"], json::array());
        EXPECT_EQ(dump["state"], startState_);
    }

    // The gain since Start, so the coins a new player begins with do not matter. A pack credited
    // twice shows as double its size.
    long long Credited() const { return UiManager::TotalCoins() - coinsBefore_; }

    // Fills in the whole form but leaves the confirm press to the caller, which can look at the
    // form first. The date is given as bare digits.
    void TypeCard(const std::string& number, const std::string& date = "1230") {
        Run("card number " + number + "\ncard date " + date +
            "\ncard cvc 123\ncard first Ada\ncard last Byron\ncard email ada@example.com\n");
    }

    // Members are destroyed in reverse order, so the folder outlives the game that keeps its data
    // there, and the output stream outlives the runner that writes to it.
    TempDir data_;
    std::ostringstream out_;
    std::unique_ptr<GameHost> host_;
    std::unique_ptr<ScriptRunner> runner_;
    // Recorded at the end of Start and not changed afterwards.
    long long coinsBefore_ = 0;
    json startState_;
};

// The button and the service path of a channel are named apart: the cash-app button launches
// through payments/citcon_cashapp.
struct ChannelCase {
    const char* press;
    const char* path;
};

// ShopFlow already derives from testing::Test, so just the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ChannelComplete : public ShopFlow, public ::testing::WithParamInterface<ChannelCase> {};

// A launch that reports the payment complete is confirmed at once and credits the pack once.
TEST_P(ChannelComplete, CreditsThePackOnceAndHidesThePanel) {
    Start();
    // Both rules are needed: this one makes the launch report completion, and the next makes the
    // order query find the order paid. With state=1 in the query, as in QueryStillPaying below,
    // nothing is credited.
    Fault(std::string(GetParam().path) + ":step=complete");
    Fault("client/orders/query:state=3");
    Run("press pack 3\n");
    json dump = Dump();
    EXPECT_TRUE(dump["deposit"]["shown"]);
    EXPECT_EQ(dump["deposit"]["amount"], "$20");
    EXPECT_TRUE(dump["deposit"]["sandbox"]);
    Run(std::string("press ") + GetParam().press + "\nsettle 10\nwait 2\n");
    dump = Dump();
    EXPECT_FALSE(dump["deposit"]["shown"]);
    // The list is compared whole and in order, so a repeated or additional notice fails the test
    // too.
    EXPECT_EQ(dump["notices"],
              json::array({"Checking your payment…", "Purchase completed: 2000 coins added"}));
    EXPECT_EQ(dump["opened"], json::array());
    // Pack 3 costs $20 and holds 2000 coins; crediting it by both the launch and the query would
    // give 4000.
    EXPECT_EQ(Credited(), 2000);
    ExpectSettled(dump);
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelComplete,
                         ::testing::Values(ChannelCase{"paypal", "payments/paypal"},
                                           ChannelCase{"cash-app", "payments/citcon_cashapp"}));

// The name becomes part of the test name, so it must be letters and digits without spaces. The
// rule goes to Fault unchanged.
struct FaultCase {
    const char* name;
    const char* rule;
};

class PayPalFault : public ShopFlow, public ::testing::WithParamInterface<FaultCase> {};

// A launch reported complete whose order is not known to be paid (still paying, or no readable
// answer) is never called failed: the player is told it is being checked, keeps the panel, and
// no coins are credited.
TEST_P(PayPalFault, AnOrderNotKnownToBePaidIsBeingCheckedAndCreditsNothing) {
    Start();
    Fault("payments/paypal:step=complete");
    // The Launch cases aim at the same path as the rule above, while the Query cases let the
    // launch complete and spoil the answer about the order.
    Fault(GetParam().rule);
    Run("press pack 1\npress paypal\nsettle 10\nwait 2\n");
    const json dump = Dump();
    EXPECT_EQ(dump["notices"], json::array({"Checking your payment…"})) << GetParam().rule;
    EXPECT_TRUE(dump["deposit"]["shown"]);
    EXPECT_EQ(Credited(), 0);
    ExpectSettled(dump);
}

// LaunchHang relies on the shortened time-outs from Start to end within the test.
INSTANTIATE_TEST_SUITE_P(Faults, PayPalFault,
                         ::testing::Values(FaultCase{"LaunchError", "payments/paypal:status=500"},
                                           FaultCase{"LaunchReset", "payments/paypal:reset"},
                                           FaultCase{"LaunchHang", "payments/paypal:hang"},
                                           FaultCase{"LaunchGarbage", "payments/paypal:garbage"},
                                           FaultCase{"LaunchRefused", "payments/paypal:code=4001"},
                                           FaultCase{"QueryStillPaying",
                                                     "client/orders/query:state=1"},
                                           FaultCase{"QueryGarbage", "client/orders/query:garbage"},
                                           FaultCase{"QueryReset", "client/orders/query:reset"}),
                         [](const auto& info) { return std::string(info.param.name); });

class BackendFault : public ShopFlow, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(BackendFault, TheGameBackendCreateFailsWithoutOpeningAnything) {
    // Without the pay center the purchase goes through charge/create/, the path the rules of this
    // suite name.
    Start(false);
    Fault(GetParam().rule);
    Run("press pack 2\npress cash-app\nsettle 10\nwait 2\n");
    const json dump = Dump();
    // Unlike a pay center launch with an unclear outcome, a create that fails here is reported to
    // the player as failed.
    EXPECT_EQ(dump["notices"], json::array({"Your payment did not go through."}))
        << GetParam().rule;
    EXPECT_EQ(dump["opened"], json::array());
    EXPECT_TRUE(dump["deposit"]["shown"]);
    EXPECT_EQ(Credited(), 0);
    ExpectSettled(dump);
}

INSTANTIATE_TEST_SUITE_P(Faults, BackendFault,
                         ::testing::Values(FaultCase{"ErrorCode", "charge/create/:code=1"},
                                           FaultCase{"ServerError", "charge/create/:status=500"},
                                           FaultCase{"Garbage", "charge/create/:garbage"},
                                           FaultCase{"RiskControl",
                                                     "charge/create/:step=risk_control"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pairs a button with the service behind it; payCenter is passed straight to Start.
struct OpenCase {
    const char* name;
    bool payCenter;
    const char* press;
};

class ChannelCheckout : public ShopFlow, public ::testing::WithParamInterface<OpenCase> {};

// Without a fault both services answer with a checkout page, which opens over the panel.
TEST_P(ChannelCheckout, OpensTheCheckoutPageOverThePanel) {
    Start(GetParam().payCenter);
    Run(std::string("press pack 2\npress ") + GetParam().press + "\nsettle 10\n");
    // The flow is still under way here, with the page open and nothing paid, so ExpectSettled does
    // not apply.
    const json dump = Dump();
    EXPECT_EQ(dump["notices"], json::array());
    EXPECT_TRUE(dump["checkout"]["shown"]);
    EXPECT_NE(dump["checkout"]["url"].get<std::string>().find("/checkout/"), std::string::npos);
    EXPECT_TRUE(dump["deposit"]["shown"]);
    EXPECT_EQ(Credited(), 0);
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelCheckout,
                         ::testing::Values(OpenCase{"PayCenterPayPal", true, "paypal"},
                                           OpenCase{"PayCenterCashApp", true, "cash-app"},
                                           OpenCase{"BackendPayPal", false, "paypal"},
                                           OpenCase{"BackendCashApp", false, "cash-app"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The outcome expected for pack 2, which holds 1000 coins. formShown tells whether the card form
// is still up at the end.
struct CardCase {
    const char* name;
    const char* number;
    long long credited;
    std::vector<std::string> notices;  // what the player reads, in order
    bool formShown;
};

class CardOrder : public ShopFlow, public ::testing::WithParamInterface<CardCase> {};

TEST_P(CardOrder, EndsAsTheTestCardSays) {
    Start();
    Run("press pack 2\npress credit-card\n");
    TypeCard(GetParam().number);
    // The form must accept the typed card before the press below, or the rest would not test the
    // order at all.
    ASSERT_TRUE(Dump()["card"]["confirm"]);
    Run("press card-confirm\nsettle 10\nwait 2\n");
    const json dump = Dump();
    EXPECT_EQ(Credited(), GetParam().credited);
    EXPECT_EQ(dump["notices"], json(GetParam().notices));
    EXPECT_EQ(dump["card"]["shown"], GetParam().formShown);
    // A paid card closes the form without taking the player back to the deposit panel.
    EXPECT_FALSE(dump["deposit"]["shown"]);
    ExpectSettled(dump);
    // Every card order the pay center names is journalled, and credited through the journal.
    const std::vector<PendingOrder> orders = PendingOrderJournal::Instance().Orders();
    // Checked before orders[0] is read, since indexing an empty vector is undefined.
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].path, order_path::kPayCenter);
    EXPECT_FALSE(orders[0].order_no.empty());
    EXPECT_EQ(orders[0].pack.id, 2);
    // Compares two truth values: a paid card needs 1000 > 0 and the credited state, while a
    // declined one has 0 > 0, false, so its entry must be in some other state.
    EXPECT_EQ(orders[0].state == order_state::kCredited, GetParam().credited > 0)
        << orders[0].state;
}

// WaitForm has no "Checking your payment…" notice, unlike the other two.
INSTANTIATE_TEST_SUITE_P(
    Cards, CardOrder,
    ::testing::Values(CardCase{"PaidAtOnce",
                               "4242424242424242",
                               1000,
                               {"Checking your payment…", "Purchase completed: 1000 coins added"},
                               false},
                      // The pay center's own reason, not a bare "Failed".
                      CardCase{"Declined",
                               "4000000000000002",
                               0,
                               {"Checking your payment…", "Your card was declined."},
                               true},
                      CardCase{"WaitForm",
                               "4000000000000077",
                               0,
                               {"This card needs a form the game cannot show."},
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

// The browser step waits for the player's return; returning twice still asks once.
TEST_F(ShopFlow, TheBrowserStepQueriesOnceOnTheReturnToTheForeground) {
    Start();
    // The query would find the order paid from the start, so the zero credit checked before the
    // focus change shows that nothing has been credited yet.
    Fault("client/orders/query:state=3");
    Run("press pack 1\npress credit-card\n");
    TypeCard("4000000000003063", "122030");
    Run("press card-confirm\nsettle 10\n");
    json dump = Dump();
    ASSERT_EQ(dump["opened"].size(), 1u);
    EXPECT_NE(dump["opened"][0].get<std::string>().find("/checkout/"), std::string::npos);
    EXPECT_EQ(Credited(), 0);
    EXPECT_TRUE(CreditCardUI::IsBrowserMode);
    // The first off and on is the player's return, which credits the pack. The second comes after
    // the flow has ended and must change nothing: 500 coins, not 1000.
    Run("focus off\nfocus on\nsettle 10\nfocus off\nfocus on\nsettle 10\nwait 2\n");
    dump = Dump();
    EXPECT_EQ(Credited(), 500);
    EXPECT_FALSE(CreditCardUI::IsBrowserMode);
    EXPECT_FALSE(dump["card"]["shown"]);
    ExpectSettled(dump);
}

// The 3-D Secure card goes to the checkout with the page, its end markers and the deciphered
// helper script.
TEST_F(ShopFlow, TheThreeDSecureCardOpensTheWebCheckoutWithItsScripts) {
    Start();
    Run("press pack 4\npress credit-card\n");
    TypeCard("4000002760003184");
    Run("press card-confirm\nsettle 10\n");
    const json dump = Dump();
    EXPECT_TRUE(dump["checkout"]["shown"]);
    EXPECT_TRUE(dump["card"]["shown"]);
    // These checks are ASSERTs because the lines below dereference the canvas and its parameters.
    ASSERT_NE(WebCheckoutCanvas::Instance, nullptr);
    ASSERT_TRUE(WebCheckoutCanvas::Instance->checkoutParams);
    const WebCheckoutParams& params = *WebCheckoutCanvas::Instance->checkoutParams;
    EXPECT_EQ(params.deposite_type, "credit_card");
    EXPECT_EQ(params.charge_id, 4);
    EXPECT_EQ(params.currency, "USD");
    EXPECT_NE(params.url.find("/3ds"), std::string::npos) << params.url;
    EXPECT_FALSE(params.order_no.empty());
    ASSERT_TRUE(params.sub_string && !params.sub_string->empty());
    ASSERT_TRUE(params.javascripts && !params.javascripts->empty());
    // The ASSERT above matters here, as front() on an empty list is undefined.
    EXPECT_NE(params.javascripts->front().script.find("all"), std::string::npos);
    EXPECT_EQ(Credited(), 0);
}

// Closing the form takes the player back to the same pack; the deposit panel closes outright.
TEST_F(ShopFlow, ClosingTheFormReopensTheDepositPanelForTheSamePack) {
    Start();
    Run("press pack 5\npress credit-card\n");
    json dump = Dump();
    EXPECT_FALSE(dump["deposit"]["shown"]);
    EXPECT_TRUE(dump["card"]["shown"]);
    Run("press card-close\n");
    dump = Dump();
    EXPECT_FALSE(dump["card"]["shown"]);
    EXPECT_TRUE(dump["deposit"]["shown"]);
    // $100 is the price of pack 5, so the panel came back with the pack chosen before the form
    // opened.
    EXPECT_EQ(dump["deposit"]["amount"], "$100");
    Run("press deposit-close\n");
    EXPECT_FALSE(Dump()["deposit"]["shown"]);
}

}  // namespace
