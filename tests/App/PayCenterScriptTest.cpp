/*
 * Checks the pay center calls from two sides. The first test runs the game binary as a child
 * process, with a deployment file that points at a local peer, then compares the printed lines
 * with the requests the peer recorded. The second hosts the game inside the test process, so it
 * can show and hide waiting elements directly and read them back through GameDump.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "App/GameHost.h"
#include "App/Headless/GameCommands.h"
#include "Deposit/Panels/WaittingUI.h"
#include "Engine/Core/Log.h"
#include "Net/PayCenterPeer.h"
#include "ProcessRun.h"

namespace {

constexpr const char* kAppKey = "pc-app-key-5e1d";
constexpr const char* kSecret = "pc-secret-77aa90";
constexpr const char* kAuthKey = "auth-key-31c4";
constexpr const char* kMessageKey = "msg-key-0f9e8d7c";

std::string WriteDeployment(const TempDir& dir, const std::string& url) {
    const auto path = dir.path() / "deployment.json";
    nlohmann::json settings = {
        {"payCenterUrl", url}, {"payCenterAppKey", kAppKey},       {"payCenterAppSecret", kSecret},
        {"authKey", kAuthKey}, {"messageEncryptKey", kMessageKey}, {"buildCode", "12"}};
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the game is started on it.
    std::ofstream(path) << settings.dump();
    return path.string();
}

// A scripted order query reaches the pay center signed and prints the text it got back; nothing
// the program prints or logs on the way carries a key or secret.
TEST(PayCenterScript, SendPrintsTheDeliveredTextAndLeaksNoSecret) {
    PayCenterPeer peer;
    const std::string reply = R"({"info":"","status":1,"data":{"order_no":"PC-9","status":3}})";
    peer.Answer(200, reply);
    TempDir data;
    const std::string deployment = WriteDeployment(data, peer.BaseUrl());
    auto run = RunGame({"--headless", "--data-dir", (data.path() / "game").string(), "--seed", "4",
                        "--deployment", deployment, "--script", "-"},
                       "frames 2\nsend QueryOrderRequest PC-9\nsettle 10\nsend GetMerchantRequest "
                       "-\nsettle 10\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = run.OutLines();
    // Two sends, two settles and the dump print at least one line each.
    ASSERT_GE(lines.size(), 5u) << run.out;
    // The reply is expected under "text" as the unparsed string, byte for byte, not as nested
    // JSON.
    EXPECT_EQ(nlohmann::json::parse(lines[0]),
              (nlohmann::json{
                  {"send", "QueryOrderRequest"}, {"api", "client/orders/query"}, {"text", reply}}));
    EXPECT_EQ(nlohmann::json::parse(lines[1])["settle"], true);
    EXPECT_EQ(nlohmann::json::parse(lines[2])["api"], "pay/merchant");

    // The reachability check fetches the base address as well; only the API calls count here.
    std::vector<PayCenterPeer::Hit> hits;
    for (auto& hit : peer.Hits())
        if (hit.path.starts_with("/api/"))
            hits.push_back(hit);
    ASSERT_EQ(hits.size(), 2u);
    // The order query carries its parameters in the URL, while the merchant request below carries
    // them in its body. Both signatures are computed again from what arrived.
    const auto query = PayCenterPeer::Decode(hits[0].query, false);
    EXPECT_EQ(PayCenterPeer::Value(query, "order_no"), "PC-9");
    EXPECT_EQ(PayCenterPeer::Value(query, "signature"), PayCenterPeer::SignatureOf(query, kSecret));
    const auto form = PayCenterPeer::Decode(hits[1].body, true);
    // The script's "-" argument arrives as an empty value.
    EXPECT_EQ(PayCenterPeer::Value(form, "group"), "");
    // This is the deployment's buildCode.
    EXPECT_EQ(PayCenterPeer::Value(form, "version"), "12");
    EXPECT_EQ(PayCenterPeer::Value(form, "signature"), PayCenterPeer::SignatureOf(form, kSecret));

    // The log did go to standard error, so its lines were searched too.
    ASSERT_NE(run.err.find("【PayCenter Response client/orders/query】"), std::string::npos);
    // Both streams are searched for each of the four values the deployment file held, including
    // those that the two requests had no visible need for.
    for (const char* secret : {kAppKey, kSecret, kAuthKey, kMessageKey}) {
        EXPECT_EQ(run.out.find(secret), std::string::npos) << secret;
        EXPECT_EQ(run.err.find(secret), std::string::npos) << secret;
    }
}

TEST(PayCenterScript, TheDumpListsVisibleWaitingElementsInCreationOrder) {
    engine::Log::SetEcho(false);
    TempDir data;
    GameOptions options;
    options.dataDir = data.path();
    options.seed = 5;
    GameHost host(options);
    host.Frames(2);
    // The calls below go through this pointer, so the test stops here if two frames did not create
    // the instance.
    ASSERT_NE(WaittingUI::Instance, nullptr);
    EXPECT_EQ(GameDump()["waiting"], nlohmann::ordered_json::array());
    WaittingUI::Instance->Show("PayC_DepositInfoUI", nullptr, "");
    WaittingUI::Instance->Show("charge", nullptr, "Paying");
    // Showing a name again neither adds a second entry nor moves it behind "charge".
    WaittingUI::Instance->Show("PayC_DepositInfoUI", nullptr, "again");
    EXPECT_EQ(GameDump()["waiting"], (nlohmann::ordered_json{"PayC_DepositInfoUI", "charge"}));
    // One Hide is enough although the element was shown twice: the shows are not counted.
    WaittingUI::Instance->Hide("PayC_DepositInfoUI");
    // Braces around a single string still build a one-element array, which is what the dump holds.
    EXPECT_EQ(GameDump()["waiting"], (nlohmann::ordered_json{"charge"}));
}

}  // namespace
