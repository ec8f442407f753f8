// The purchase paths of the whole game under the sandbox's faults: the order's creation and its
// confirmation, on the game backend and on the pay center. Whatever a fault does, the player is
// told or left as before, the shop and the board go on, nothing is credited twice, and a paid
// pack whose confirmation failed is still credited, once, when the journal asks again.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "App/EmbeddedSandbox.h"
#include "App/GameHost.h"
#include "App/Headless/EngineCommands.h"
#include "App/Headless/GameCommands.h"
#include "App/Headless/ScriptRunner.h"
#include "Deposit/Journal/PendingOrderJournal.h"
#include "Deposit/Panels/DepositInfoUI.h"
#include "Deposit/Panels/WaittingUI.h"
#include "Deposit/WebCheckout/WebCheckoutCanvas.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/Platform.h"
#include "Net/Api/ApiHttpManager.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/PayCenter/PayCenterHttpManager.h"
#include "PurchaseSuite.h"
#include "Sandbox/FaultList.h"
#include "Sandbox/SandboxServer.h"
#include "Shell/Screens/UiManager.h"
#include "Support/RunUntil.h"
#include "Support/TempDir.h"

namespace {

enum class Step { Create, Confirm };

struct PurchaseRow {
    std::string name;
    bool payCenter;
    Step step;
    std::string rule;  // KIND[=VALUE] on the step's path
    // The step's transport hands the caller a failure (the player is told); otherwise the
    // transport reports nothing, as the pay center does when no answer ever came.
    bool told;
};

std::string PathOf(const PurchaseRow& row) {
    if (row.step == Step::Create)
        return row.payCenter ? "payments/paypal" : "charge/create/";
    return row.payCenter ? "client/orders/query" : "charge/webview/commit";
}

std::vector<PurchaseRow> Rows() {
    std::vector<PurchaseRow> rows;
    struct Fault {
        const char* name;
        const char* rule;
        bool toldOnBackend;    // the game backend delivers a failure for it
        bool toldOnPayCenter;  // the pay center delivers a text for it
    };
    const Fault faults[] = {{"Status500", "status=500", true, true},
                            {"Code", "code=1000", true, true},
                            {"CodeStopped", "code=1129", false, true},
                            {"Reset", "reset", true, false},
                            {"Hang", "hang", true, false},
                            {"Garbage", "garbage", true, true},
                            {"Truncate", "truncate", true, false},
                            {"ChunkedHuge", "chunked-huge", true, false}};
    for (const bool payCenter : {false, true})
        for (const Step step : {Step::Create, Step::Confirm})
            for (const Fault& f : faults)
                rows.push_back({std::string(payCenter ? "PayCenter" : "Backend") +
                                    (step == Step::Create ? "Create" : "Confirm") + f.name,
                                payCenter, step, f.rule,
                                payCenter ? f.toldOnPayCenter : f.toldOnBackend});
    return rows;
}

void PrintTo(const PurchaseRow& row, std::ostream* out) {
    *out << row.name;
}

// One game and its embedded sandbox for the whole suite; the checkout goes to the system
// browser, where the payer's press is a form post to the sandbox's page.
class FaultSuitePurchaseTest : public PurchaseSuite<PurchaseRow> {
  protected:
    static void SetUpTestSuite() {
        engine::Log::SetEcho(false);
        data_ = std::make_unique<TempDir>("fault-purchase");
        GameOptions options;
        options.dataDir = data_->path();
        options.seed = 13;
        options.webView = false;
        options.frameSeconds = 0.05;
        settleFrames_ = 30;
        host_ = std::make_unique<GameHost>(options);
        // The journal on the game's clock, so that its pauses pass in frames.
        PendingOrderJournal::Instance().SetClock(
            [] { return static_cast<int64_t>(host_->engine().clock().WallNow()); });
        host_->Frames(5);
    }
    static void TearDownTestSuite() {
        host_.reset();
        data_.reset();
        engine::Log::SetEcho(true);
    }
    void TearDown() override {
        Sandbox().Faults().Clear();
        RestoreTimeOuts();
        RunUntil([] { return Quiet(); });
    }

    static sandbox::SandboxServer& Sandbox() { return host_->sandbox()->server(); }
    static bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
        return ::RunUntil(host_->engine(), done, std::chrono::duration<double>(seconds));
    }
    // A time-out of a third of a second for the faulted step's transport, so a hung answer
    // costs little.
    void ShortenTimeOut() {
        if (GetParam().rule != "hang")
            return;
        const double timeout = GetParam().step == Step::Create ? (GetParam().payCenter ? 30 : 15)
                                                               : (GetParam().payCenter ? 60 : 150);
        TransportContext& transports = TransportContext::Of(host_->engine());
        (GetParam().payCenter ? transports.payCenter : transports.gameBackend).timeoutScale =
            0.3 / timeout;
    }
    // The suite's one game goes on to the next row with the full time-outs.
    static void RestoreTimeOuts() {
        TransportContext& transports = TransportContext::Of(host_->engine());
        transports.gameBackend.timeoutScale = 1.0;
        transports.payCenter.timeoutScale = 1.0;
    }

    // Starts a PayPal purchase from the deposit panel and waits until the page opened in the
    // system browser, or until the transports came to rest when it never does.
    std::string OpenCheckout() {
        auto& opened = engine::Platform::Current().openedUrls;
        opened.clear();
        DepositInfoUI::Instance->Show(pack_);
        host_->Frames(1);
        DepositInfoUI::Instance->OnCharge("paypal");
        RunUntil([&] { return !opened.empty() || (Quiet() && !canvas().Shown()); });
        return opened.empty() ? std::string() : opened.back();
    }
    static void Pay(const std::string& pageUrl) {
        const std::string base = Sandbox().BaseUrl();
        ASSERT_EQ(pageUrl.rfind(base, 0), 0u) << pageUrl;
        httplib::Client payer(base);
        const auto result = payer.Post(pageUrl.substr(base.size()) + "/pay", "",
                                       "application/x-www-form-urlencoded");
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 303);
    }
    static std::optional<PendingOrder> OrderOf(const std::string& ref) {
        return PendingOrderJournal::Instance().Find(ref);
    }
    static int CreditedOrders() {
        int credited = 0;
        for (const PendingOrder& order : PendingOrderJournal::Instance().Orders())
            credited += order.state == order_state::kCredited;
        return credited;
    }
    // The shop and the board still answer the player: a press goes through, and a dump reads.
    static void ExpectPlayable(const std::string& ref, const std::string& state) {
        std::ostringstream out, errors;
        ScriptRunner runner(*host_, out);
        AddEngineCommands(runner);
        AddGameCommands(runner);
        // A press on the board's margin, where it changes nothing the checks count.
        std::istringstream script("frames 3\ntap 4 4\nframes 3\ndump\n");
        ASSERT_EQ(runner.Run(script, errors), 0) << errors.str();
        const auto dump = nlohmann::json::parse(out.str(), nullptr, false);
        ASSERT_FALSE(dump.is_discarded()) << out.str();
        EXPECT_EQ(dump.value("coins", -1), UiManager::TotalCoins());
        if (ref.empty())
            return;
        bool listed = false;
        for (const auto& order : dump["orders"])
            listed = listed || (order["ref"] == ref && order["state"] == state);
        EXPECT_TRUE(listed) << dump["orders"].dump();
    }
    // Pays and closes a whole checkout with no fault: the pack is credited exactly once.
    void ExpectACleanPurchaseCreditsOnce() {
        const int before = SettledCoins();
        const int credited = CreditedOrders();
        const std::string page = OpenCheckout();
        ASSERT_FALSE(page.empty()) << "the checkout did not open";
        Pay(page);
        canvas().OnClose(true);
        ASSERT_TRUE(RunUntil([] { return canvas().buyStatus == 3 && Quiet(); }));
        EXPECT_EQ(PacksBetween(before, SettledCoins()), 1);
        EXPECT_EQ(CreditedOrders(), credited + 1);
    }
};

TEST_P(FaultSuitePurchaseTest, NothingIsCreditedTwiceOrLostAndTheShopGoesOn) {
    const PurchaseRow& row = GetParam();
    const std::string path = PathOf(row);
    const int before = SettledCoins();
    const int credited = CreditedOrders();
    std::string ref;

    if (row.step == Step::Create) {
        ASSERT_EQ(Sandbox().Faults().AddRules({path + ":" + row.rule}), "");
        ShortenTimeOut();
        EXPECT_EQ(OpenCheckout(), "") << "no page opens for an order that was never named";
        ASSERT_TRUE(RunUntil([] { return Quiet(); }));
        EXPECT_FALSE(canvas().Shown());
    } else {
        const std::string page = OpenCheckout();
        ASSERT_FALSE(page.empty()) << "the checkout did not open";
        ref = canvas().OrderRef();
        Pay(page);
        ASSERT_EQ(Sandbox().Faults().AddRules({path + ":" + row.rule}), "");
        ShortenTimeOut();
        canvas().OnClose(true);
        ASSERT_TRUE(RunUntil([] { return Quiet(); }));
        EXPECT_FALSE(canvas().Shown());
        const auto order = OrderOf(ref);
        ASSERT_TRUE(order) << ref;
        EXPECT_EQ(order->state, order_state::kConfirming) << "paid, but not yet known to be";
    }
    // The player always hears of it: a refused or unanswered launch, or a paid order that is
    // still being checked, which is never called failed.
    if (row.step == Step::Confirm) {
        EXPECT_TRUE(Said("Checking your payment"));
        EXPECT_FALSE(SaidFailed());
    } else {
        EXPECT_TRUE(Said(row.told ? "" : "Order reference")) << row.rule;
    }
    EXPECT_EQ(PacksBetween(before, SettledCoins()), 0) << "nothing is credited unconfirmed";
    EXPECT_EQ(CreditedOrders(), credited);
    EXPECT_TRUE(WaittingUI::Instance->VisibleNames().empty());
    EXPECT_FALSE(ApiHttpManager::uniqueAPIs().contains(path));
    EXPECT_FALSE(PayCenterHttpManager::uniqueAPIs().contains(path));
    ExpectPlayable(row.step == Step::Confirm ? OrderOf(ref)->ref : "", order_state::kConfirming);

    if (row.step == Step::Confirm) {
        // The journal asks on its own, and its questions meet the fault too: each must come to
        // an end, or the order is never asked again.
        host_->Seconds(20);
        ASSERT_TRUE(RunUntil([] { return Quiet(); }));
        EXPECT_EQ(PacksBetween(before, SettledCoins()), 0);
        EXPECT_EQ(OrderOf(ref)->state, order_state::kConfirming);
    }

    Sandbox().Faults().Clear();
    RestoreTimeOuts();
    if (row.step == Step::Confirm) {
        // The journal asks again, as on a return to the foreground: the paid pack comes now,
        // once, and asking once more adds nothing.
        for (int round = 0; round < 2; ++round) {
            PendingOrderJournal::Instance().Reconfirm();
            ASSERT_TRUE(RunUntil([&] {
                const auto order = OrderOf(ref);
                return order && order->state == order_state::kCredited && Quiet();
            })) << "state "
                << OrderOf(ref)->state;
            EXPECT_EQ(PacksBetween(before, SettledCoins()), 1);
            EXPECT_EQ(CreditedOrders(), credited + 1);
        }
    }
    // The same path takes a new purchase and credits it exactly once.
    ExpectACleanPurchaseCreditsOnce();
}

INSTANTIATE_TEST_SUITE_P(BothPathsBothSteps, FaultSuitePurchaseTest, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
