#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProcessRun.h"
#include "Support/OwnNetwork.h"

namespace {

using nlohmann::json;

std::vector<json> Dumps(const ProcessResult& run) {
    std::vector<json> dumps;
    for (const std::string& line : run.OutLines()) {
        json parsed = json::parse(line, nullptr, false);
        if (parsed.is_object() && parsed.contains("checkout"))
            dumps.push_back(parsed);
    }
    return dumps;
}

ProcessResult RunShop(const TempDir& data, std::vector<std::string> extra,
                      const std::string& script) {
    std::vector<std::string> args = {"--headless",         "--seed",   "3", "--data-dir",
                                     data.path().string(), "--script", "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunGame(args, "wait 2\npress shop\nwait 0.5\npress pack 1\nwait 0.5\n" + script);
}

// The player pays on the sandbox's page with the mouse, in the game's own window picture.
TEST(CheckoutScript, PayingOnThePageCreditsThePackOnce) {
    TempDir data;
    const auto run = RunShop(data, {},
                             "dump\npress paypal\nweb wait-url /checkout/\nsettle 10\ndump\n"
                             "web click button#pay\nweb wait-url /checkout/done\nwait 2\n"
                             "settle 10\nwait 1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = Dumps(run);
    ASSERT_EQ(dumps.size(), 3u) << run.out;
    if (dumps[1]["checkout"]["browserMode"] == true)
        GTEST_SKIP() << "no headless browser on this machine";
    EXPECT_EQ(dumps[1]["checkout"]["shown"], true);
    EXPECT_NE(dumps[1]["checkout"]["url"].get<std::string>().find("/checkout/"), std::string::npos);
    EXPECT_EQ(dumps[1]["checkout"]["buyStatus"], 0);
    EXPECT_EQ(dumps[2]["checkout"]["shown"], false);
    EXPECT_EQ(dumps[2]["checkout"]["buyStatus"], 3);
    EXPECT_EQ(dumps[2]["coins"].get<int>(), dumps[0]["coins"].get<int>() + 500);
}

// The card's 3-D Secure page gets the pay center's helper script, whose all() types the code
// and presses the page's button: the checkout ends and the pack is credited with no click.
TEST(CheckoutScript, TheCardsSecurePageIsFinishedByItsHelperScript) {
    TempDir data;
    const auto run = RunShop(data, {},
                             "dump\npress credit-card\nwait 0.5\ncard number 4000002760003184\n"
                             "card date 1299\ncard cvc 123\ncard first Ann\ncard last Lee\n"
                             "card email ann@example.com\nwait 0.5\npress card-confirm\n"
                             "web wait-url /checkout/done 15\nwait 2\nsettle 10\nwait 1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = Dumps(run);
    ASSERT_EQ(dumps.size(), 2u) << run.out;
    if (dumps[1]["checkout"]["browserMode"] == true)
        GTEST_SKIP() << "no headless browser on this machine";
    EXPECT_NE(run.out.find("\"matched\": true"), std::string::npos) << run.out;
    EXPECT_EQ(dumps[1]["checkout"]["buyStatus"], 3);
    EXPECT_EQ(dumps[1]["coins"].get<int>(), dumps[0]["coins"].get<int>() + 500);
}

// Without the embedded view the page goes to the system browser; the developer panel's close
// still asks for the order, which was never paid there.
TEST(CheckoutScript, WithoutTheWebViewTheEditorTakesOverAndCloseCreditsNothing) {
    TempDir data;
    const auto run = RunShop(data, {"--no-webview"},
                             "dump\npress paypal\nsettle 10\ndump\npress checkout-close\n"
                             "settle 10\nwait 1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = Dumps(run);
    ASSERT_EQ(dumps.size(), 3u) << run.out;
    const json& open = dumps[1]["checkout"];
    EXPECT_EQ(open["shown"], true);
    EXPECT_EQ(open["browserMode"], true);
    EXPECT_EQ(open["editor"], true);
    ASSERT_TRUE(dumps[1].contains("opened")) << dumps[1].dump();
    EXPECT_NE(dumps[1]["opened"].dump().find("/checkout/"), std::string::npos);
    EXPECT_EQ(dumps[2]["checkout"]["shown"], false);
    EXPECT_EQ(dumps[2]["checkout"]["buyStatus"], 3);
    EXPECT_EQ(dumps[2]["coins"], dumps[0]["coins"]);
}

// The checkout page sends the view to plain http on a host that is not this machine, in a
// network of the test's own where that host is a listener of the test: the browser never
// connects there, and the checkout ends "Failed" with nothing credited, its close having asked
// for the order (unpaid).
TEST(CheckoutScript, APageThatLeavesForPlainHttpOffTheMachineEndsTheCheckoutFailed) {
    OwnNetwork network;
    if (!network.problem().empty())
        GTEST_SKIP() << network.problem();
    ForeignHost foreign;
    ASSERT_TRUE(foreign.listening());
    TempDir data;
    const auto run = RunShop(data, {},
                             "dump\npress paypal\nweb wait-url /checkout/\nsettle 10\ndump\n"
                             "web eval location.href = '" +
                                 foreign.Url("/collect") +
                                 "'\nweb wait-url /collect 5\nsettle 10\nwait 1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = Dumps(run);
    ASSERT_EQ(dumps.size(), 3u) << run.out;
    if (dumps[1]["checkout"]["browserMode"] == true)
        GTEST_SKIP() << "no headless browser on this machine";
    EXPECT_EQ(dumps[1]["checkout"]["shown"], true);
    EXPECT_EQ(dumps[2]["checkout"]["shown"], false);
    EXPECT_EQ(dumps[2]["checkout"]["buyStatus"], 3) << "the order's state was asked and handled";
    EXPECT_EQ(dumps[2]["coins"], dumps[0]["coins"]);
    EXPECT_NE(run.err.find("Failed"), std::string::npos) << run.err;
    EXPECT_EQ(foreign.connections(), 0) << testing::PrintToString(foreign.Requests());
}

}  // namespace
