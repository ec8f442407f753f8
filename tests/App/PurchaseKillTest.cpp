#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PurchaseKill.h"
#include "Support/TempDir.h"

// Kills the game with SIGKILL at each step of a purchase, on each path, against a sandbox that
// runs as its own service, then starts it again on the same data folder: whatever instant the
// kill hit, the pack ends up credited exactly once.
namespace purchase_kill {
namespace {

constexpr int kPackCoins = 500;  // the first pack of the shop
// Seconds the restarted game's clock may run ahead of real time. Far less than the services'
// timestamp window, and than the minutes whose ad breaks would add coins enough to pass for a
// pack in the count below.
constexpr double kMostLead = 2;
// How long the sandbox holds the confirmation's answer for the kills around it.
constexpr int kHoldMs = 1500;
// Real seconds a restarted game gets to confirm its open order again. The waits are deadlines,
// not pauses: generous, so that a sanitized build on a small machine still makes them.
constexpr double kReconfirmSeconds = 30;
constexpr double kStepSeconds = 40;

enum class Step { LaunchInFlight, Created, PageOpen, AfterPay, InFlight, AfterAnswer, AfterCredit };

const char* NameOf(Step step) {
    switch (step) {
        case Step::LaunchInFlight:
            return "launch in flight";
        case Step::Created:
            return "order created";
        case Step::PageOpen:
            return "checkout page open";
        case Step::AfterPay:
            return "after Pay";
        case Step::InFlight:
            return "confirmation in flight";
        case Step::AfterAnswer:
            return "right after its answer";
        case Step::AfterCredit:
            return "right after the credit";
    }
    return "?";
}

struct PurchasePath {
    const char* name;
    bool isPayCenter;
    std::string startLines;   // from the open deposit panel to the order's request
    const char* confirmPath;  // the confirmation's API path, as the sandbox's faults name it
    const char* launchPath;   // the order's first request (create or launch)
    bool hasPage;
    bool pressPay;  // the player presses Pay in the page (else the page's helper script does)
};

std::string CardLines(const std::string& number) {
    return "press credit-card\nwait 0.5\ncard number " + number +
           "\ncard date 1299\ncard cvc 123\ncard first Ann\ncard last Lee\n"
           "card email ann@example.com\nwait 0.5\npress card-confirm\n";
}

const std::vector<PurchasePath>& Paths() {
    static const std::vector<PurchasePath> paths = {
        {"paypal-gamebackend", false, "press paypal\n", "charge/webview/commit", "charge/create/",
         true, true},
        {"paypal-paycenter", true, "press paypal\n", "client/orders/query", "payments/paypal", true,
         true},
        {"card-3ds", true, CardLines("4000002760003184"), "client/orders/query",
         "payments/credit_card", true, false},
        {"card-instant", true, CardLines("4242424242424242"), "client/orders/query",
         "payments/credit_card", false, false},
        {"cashapp-gamebackend", false, "press cash-app\n", "charge/webview/commit",
         "charge/create/", true, true},
        {"cashapp-paycenter", true, "press cash-app\n", "client/orders/query",
         "payments/citcon_cashapp", true, true},
    };
    return paths;
}

const PurchasePath& PathNamed(const std::string& name) {
    for (const PurchasePath& path : Paths())
        if (name == path.name)
            return path;
    throw std::runtime_error("no path " + name);
}

std::vector<Step> StepsOf(const PurchasePath& path) {
    if (!path.hasPage)
        return {Step::LaunchInFlight, Step::Created, Step::InFlight, Step::AfterAnswer,
                Step::AfterCredit};
    return {Step::LaunchInFlight, Step::Created,     Step::PageOpen,   Step::AfterPay,
            Step::InFlight,       Step::AfterAnswer, Step::AfterCredit};
}

// The long sweep: COINSTACK_PURCHASE_KILLS kills per path and step, the timed ones spread over
// offsets; the default is one kill each.
int KillsPerStep() {
    const char* wanted = std::getenv("COINSTACK_PURCHASE_KILLS");
    return wanted ? std::max(1, std::atoi(wanted)) : 1;
}

// Milliseconds after the instant the kill aims at. An outside kill cannot land between two
// statements of one frame, so the instants right after an answer or a credit are covered by a
// spread of short offsets instead.
int OffsetOf(Step step, int kill) {
    static const std::vector<int> afterAnswer = {0, 10, 20, 30, 40, 60, 80, 120, 160, -20};
    static const std::vector<int> afterCredit = {0, 5, 15, 30, 60, 100};
    if (step == Step::AfterAnswer)
        return afterAnswer[size_t(kill) % afterAnswer.size()];
    if (step == Step::AfterCredit)
        return afterCredit[size_t(kill) % afterCredit.size()];
    return 0;
}

struct Outcome {
    std::string problem;  // the kill could not be aimed (the run never reached its step)
    int before = 0;
    std::string ref;
    std::string serviceRef;  // what the service calls the order, once it named it
    std::string stateAtRestart;
    bool creditedBeforeKill = false;
    bool paidLate = false;
    int after = 0;
    std::string finalState;
    int afterSecondRestart = 0;
    std::string integrity;
    std::string sandboxIntegrity;
    bool paidAtService = false;  // the sandbox's order was paid when the restart ended
    bool named = false;          // the player was given the order's reference
    double restartLead = 0;      // seconds the restarted game's clock ran ahead of real time
};

// Packs in a gain of coins. Play adds a few coins of its own (an ad break gives 10 a game
// minute), far fewer than half a pack over one purchase, which the test checks as well.
int PacksIn(int gained) {
    return (gained + kPackCoins / 2) / kPackCoins;
}
int OtherCoins(int gained) {
    return gained - PacksIn(gained) * kPackCoins;
}

bool HasOrder(const json& dump) {
    return FirstOrder(dump).is_object();
}
// The service has named the order (its launch was answered).
bool HasNamedOrder(const json& dump) {
    const json order = FirstOrder(dump);
    return order.is_object() &&
           (!order.value("order_id", "").empty() || !order.value("order_no", "").empty());
}
std::string StateOf(const json& dump) {
    const json order = FirstOrder(dump);
    return order.is_object() ? order.value("state", "") : "";
}
bool IsFinal(const std::string& state) {
    return state == "credited" || state == "failed" || state == "cancelled";
}

class PurchaseKillTest : public ::testing::TestWithParam<std::string> {
  protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TempDir>("purchase-kill");
        sandbox_ = std::make_unique<SandboxProcess>(folder_->path());
    }
    static void TearDownTestSuite() {
        sandbox_.reset();
        folder_.reset();
    }
    void TearDown() override { sandbox_->ClearFaults(); }

    // Drives one purchase up to the step; the caller kills the game there.
    void DriveTo(GameProcess& game, const PurchasePath& path, Step step, int offsetMs, Outcome& o) {
        if (step == Step::InFlight || step == Step::AfterAnswer)
            sandbox_->SetFaults(std::string(path.confirmPath) +
                                ":delay=" + std::to_string(kHoldMs));
        if (step == Step::LaunchInFlight)
            sandbox_->SetFaults(std::string(path.launchPath) + ":delay=" + std::to_string(kHoldMs));
        game.Send(path.startLines);
        // The order is journalled before its launch leaves, so it is there while the launch is.
        json dump = game.FramesUntil(HasOrder, kStepSeconds);
        if (!HasOrder(dump)) {
            o.problem = "the purchase wrote no order to the journal";
            return;
        }
        o.ref = FirstOrder(dump).value("ref", "");
        currentRef_ = o.ref;
        if (step == Step::LaunchInFlight) {
            if (FirstOrder(dump).value("state", "") != "launched")
                o.problem = "the launch was answered before the kill";
            PlayUntil(game, Clock::now() + std::chrono::milliseconds(kHoldMs / 2));
            return;
        }
        dump = game.FramesUntil(HasNamedOrder, kStepSeconds);
        if (!HasNamedOrder(dump)) {
            o.problem = "the service never named the order";
            return;
        }
        const json named = FirstOrder(dump);
        o.serviceRef = named.value("order_no", "");
        if (o.serviceRef.empty())
            o.serviceRef = named.value("order_id", "");
        currentRef_ = o.serviceRef;
        if (step == Step::Created)
            return;
        if (path.hasPage && !OpenPage(game, o))
            return;
        if (step == Step::PageOpen)
            return;
        if (path.pressPay)
            game.Send("web click button#pay\n");
        if (step == Step::AfterPay) {
            if (!WaitUntilPaid(game))
                o.problem = "the payment never reached the sandbox";
            return;
        }
        DriveThroughConfirmation(game, step, offsetMs, o);
    }

    bool OpenPage(GameProcess& game, Outcome& o) {
        const json dump = game.Dump("web wait-url /checkout/ 30\n");
        const json& checkout = dump["checkout"];
        if (checkout.value("browserMode", true) ||
            checkout.value("url", "").find("/checkout/") == std::string::npos) {
            o.problem = "the checkout page did not open in the game: " + checkout.dump();
            return false;
        }
        return true;
    }

    static void DriveThroughConfirmation(GameProcess& game, Step step, int offsetMs, Outcome& o) {
        auto started = [](const json& d) {
            return StateOf(d) == "confirming" || StateOf(d) == "credited";
        };
        json dump = game.FramesUntil(started, kStepSeconds);
        const auto sent = Clock::now();
        if (!started(dump)) {
            o.problem = "the confirmation never started (state " + StateOf(dump) + ")";
            return;
        }
        if (step == Step::AfterCredit) {
            dump = game.FramesUntil([](const json& d) { return StateOf(d) == "credited"; },
                                    kStepSeconds);
            if (StateOf(dump) != "credited")
                o.problem = "the order was never credited (state " + StateOf(dump) + ")";
            PlayUntil(game, Clock::now() + std::chrono::milliseconds(offsetMs));
            return;
        }
        // The game runs on while the answer is held; the kill lands during the hold or at an
        // offset from the instant the answer is due.
        const int aim = step == Step::InFlight ? kHoldMs / 2 : kHoldMs + offsetMs;
        PlayUntil(game, sent + std::chrono::milliseconds(aim));
    }

    // Runs frames at about the pace of a real game until the instant: a script's own waits race
    // the game clock ahead, and its ad breaks would add coins of their own meanwhile.
    static void PlayUntil(GameProcess& game, Clock::time_point when) {
        while (Clock::now() < when) {
            game.Send("frames 1\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    }

    // The page's Pay (or its helper script) reaches the sandbox; the game is killed as soon as
    // the sandbox has it, a frame at most after, before the checkout can have heard of it.
    bool WaitUntilPaid(GameProcess& game) {
        auto paid = [&](const json&) {
            const json order = sandbox_->OrderOf(currentRef_);
            return order.is_object() && order.value("status", 0) == 3;
        };
        // The game runs while the player pays: the page's own navigations (the Pay form
        // among them) wait for the web view's rule in the frame's delivery step.
        game.FramesUntil(paid, kStepSeconds);
        return paid(nullptr);
    }

    // `restartFaults`: what the sandbox does to the restarted game's requests.
    Outcome Run(const PurchasePath& path, Step step, int offsetMs,
                const std::string& restartFaults = "") {
        TempDir data("purchase-kill-data");
        TempDir io("purchase-kill-io");
        const fs::path deployment = sandbox_->Deployment(path.isPayCenter);
        Outcome o;
        {
            GameProcess game(data.path(), deployment, io.path() / "killed.err");
            const json start = game.Dump("wait 2\npress shop\nwait 0.5\npress pack 1\nwait 0.5\n");
            o.before = start.value("coins", 0);
            currentRef_.clear();
            DriveTo(game, path, step, offsetMs, o);
            if (game.Kill() != 128 + SIGKILL && o.problem.empty())
                o.problem = "the game had ended before the kill";
        }
        sandbox_->ClearFaults();
        if (!restartFaults.empty())
            sandbox_->SetFaults(restartFaults);
        o.integrity = IntegrityOf(data.path() / "settings.db");
        if (!o.problem.empty())
            return o;
        // A payer who had not paid when the game died pays now, as in another window: the
        // order must still reach the pack.
        const json order = sandbox_->OrderOf(o.serviceRef.empty() ? o.ref : o.serviceRef);
        if (order.is_object() && order.value("status", 0) != 3) {
            sandbox_->PayLate(order.value("order_no", ""));
            o.paidLate = true;
        }
        Restart(data.path(), deployment, io.path() / "restarted.err", o);
        KeepLogsOf(o, io.path());
        const json atService = sandbox_->OrderOf(o.serviceRef.empty() ? o.ref : o.serviceRef);
        o.paidAtService = atService.is_object() && atService.value("status", 0) == 3;
        o.sandboxIntegrity = IntegrityOf(sandbox_->OrdersDatabase());
        return o;
    }

    // COINSTACK_KILL_LOGS names a folder that keeps the game's logs of a restart that did not
    // end credited or named.
    static void KeepLogsOf(const Outcome& o, const fs::path& io) {
        const char* keep = std::getenv("COINSTACK_KILL_LOGS");
        if (!keep || o.finalState == "credited" || o.finalState == "unanswered")
            return;
        std::error_code ignored;
        for (const char* name : {"killed.err", "restarted.err"})
            fs::copy_file(io / name, fs::path(keep) / (o.ref + "-" + name), ignored);
    }

    void Restart(const fs::path& data, const fs::path& deployment, const fs::path& errors,
                 Outcome& o) {
        GameProcess game(data, deployment, errors);
        const json first = game.Dump("frames 1\n");
        o.stateAtRestart = StateOf(first);
        o.creditedBeforeKill = o.stateAtRestart == "credited";
        // A launch that never got its answer cannot be asked about: the player is given its
        // reference instead, and the record stays.
        json dump = game.FramesUntil(
            [](const json& d) { return IsFinal(StateOf(d)) || StateOf(d) == "unanswered"; },
            kReconfirmSeconds);
        o.finalState = StateOf(dump);
        o.after = dump.value("coins", 0);
        o.restartLead = game.Lead();
        dump = game.Dump("relaunch\nframes 5\nsettle 5\n");
        dump = game.FramesUntil([](const json&) { return false; }, 0.5);
        o.afterSecondRestart = dump.value("coins", 0);
        for (const std::string& notice : game.Notices())
            o.named = o.named || notice.find(o.ref) != std::string::npos;
        game.Finish();
    }

    static inline std::unique_ptr<TempDir> folder_;
    static inline std::unique_ptr<SandboxProcess> sandbox_;
    std::string currentRef_;
};

struct Tally {
    int kills = 0, lost = 0, doubled = 0, corrupt = 0, unaimed = 0, creditedBefore = 0, named = 0;
};

// Lost: paid at the service, and neither credited nor named to the player.
bool Lost(const Outcome& o, int credits) {
    return credits < 1 && o.paidAtService && !o.named;
}

TEST_P(PurchaseKillTest, EveryKillLeavesThePackCreditedExactlyOnce) {
    const PurchasePath& path = PathNamed(GetParam());
    std::map<Step, Tally> tallies;
    for (Step step : StepsOf(path)) {
        for (int kill = 0; kill < KillsPerStep(); ++kill) {
            const int offset = OffsetOf(step, kill);
            SCOPED_TRACE(std::string(path.name) + ", " + NameOf(step) + ", offset " +
                         std::to_string(offset) + " ms");
            const Outcome o = Run(path, step, offset);
            std::printf("  %s %s +%d ms: order %s, %s at the restart, %s%s, coins %d -> %d -> %d\n",
                        path.name, NameOf(step), offset, o.ref.c_str(), o.stateAtRestart.c_str(),
                        o.finalState.c_str(), o.paidLate ? " (paid late)" : "", o.before, o.after,
                        o.afterSecondRestart);
            Tally& t = tallies[step];
            ++t.kills;
            EXPECT_EQ(o.integrity, "ok");
            t.corrupt += o.integrity != "ok";
            if (!o.problem.empty()) {
                ++t.unaimed;
                ADD_FAILURE() << o.problem;
                continue;
            }
            t.creditedBefore += o.creditedBeforeKill;
            EXPECT_LT(o.restartLead, kMostLead) << "the restarted game's clock raced ahead";
            const int credits = PacksIn(o.after - o.before);
            t.lost += Lost(o, credits);
            t.doubled += credits > 1;
            t.named += credits == 0 && o.named;
            const int other = OtherCoins(o.after - o.before);
            EXPECT_TRUE(other >= 0 && other < kPackCoins / 2) << other << " coins not of the pack";
            if (step == Step::LaunchInFlight) {
                // On disk before the launch left; its answer never came, so the order cannot be
                // asked about and the player has its reference.
                EXPECT_TRUE(o.stateAtRestart == "launched" || o.stateAtRestart == "unanswered")
                    << o.ref << " " << o.stateAtRestart;
                EXPECT_LE(credits, 1);
                EXPECT_FALSE(Lost(o, credits)) << "order " << o.ref << " ended " << o.finalState;
                if (credits == 0) {
                    EXPECT_TRUE(o.named) << o.ref;
                    EXPECT_EQ(o.finalState, "unanswered");
                }
            } else {
                EXPECT_EQ(credits, 1)
                    << "order " << o.ref << " ended " << o.finalState << ", was "
                    << o.stateAtRestart << " at the restart" << (o.paidLate ? ", paid late" : "");
                EXPECT_EQ(o.finalState, "credited");
            }
            EXPECT_EQ(PacksIn(o.afterSecondRestart - o.before), credits)
                << "a second restart changed the credit";
            EXPECT_EQ(o.sandboxIntegrity, "ok");
            t.corrupt += o.sandboxIntegrity != "ok";
        }
    }
    for (const auto& [step, t] : tallies)
        std::printf(
            "%-20s %-24s kills %2d  lost %d  doubled %d  corrupt %d  unaimed %d  "
            "credited before the kill %d  named to the player %d\n",
            path.name, NameOf(step), t.kills, t.lost, t.doubled, t.corrupt, t.unaimed,
            t.creditedBefore, t.named);
}

class SlowRestart : public PurchaseKillTest {};

// The restarted game waits seconds for its first answer. Its frames meanwhile keep to real time:
// run flat out, its clock raced minutes ahead, the services refused what it signed, the order
// stayed open past the wait, and the ad breaks of those minutes added coins that passed for a
// pack, so that the credit of the next start looked like a second one.
TEST_F(SlowRestart, TheRestartedGamesClockKeepsToRealTimeWhileItWaits) {
    const Outcome o =
        Run(PathNamed("card-instant"), Step::Created, 0, "client/orders/query:delay=3000*1");
    ASSERT_EQ(o.problem, "");
    EXPECT_LT(o.restartLead, kMostLead);
    EXPECT_EQ(o.finalState, "credited");
    EXPECT_EQ(PacksIn(o.after - o.before), 1);
    // An ad break at most: those of minutes raced through would add tens of coins.
    EXPECT_LE(OtherCoins(o.after - o.before), 10);
    EXPECT_EQ(PacksIn(o.afterSecondRestart - o.before), 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, PurchaseKillTest,
                         ::testing::Values("paypal-gamebackend", "paypal-paycenter", "card-3ds",
                                           "card-instant", "cashapp-gamebackend",
                                           "cashapp-paycenter"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace purchase_kill
