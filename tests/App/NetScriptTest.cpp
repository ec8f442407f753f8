/*
 * Runs the game binary headless against a peer that answers HTTP calls with prepared JSON, and
 * checks what the script commands print and what reaches the peer. Each run writes a deployment
 * file naming the peer's address and the signing key, then waits for the process to end. Output
 * lines, exit status and the peer's recorded requests are therefore complete before a test looks
 * at them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "App/ProcessRun.h"
#include "Net/ApiPeer.h"
#include "Support/TempDir.h"

using apitest::ApiPeer;

namespace {

constexpr const char* kAuthKey = "script-auth-key";

// Runs a script against a game whose deployment points at the peer.
ProcessResult RunAgainst(const ApiPeer& peer, const std::string& script) {
    // The folder must outlive the run: the deployment file is in it, and RunGame returns only
    // after the child has ended.
    TempDir data;
    const auto file = data.path() / "deployment.json";
    std::ofstream(file) << R"({"payCenterUrl":")" << peer.BaseUrl() << R"(","authKey":")"
                        << kAuthKey << R"("})";
    return RunGame({"--headless", "--data-dir", (data.path() / "d").string(), "--deployment",
                    file.string(), "--script", "-"},
                   script);
}

}  // namespace

TEST(NetScript, SendPrintsTheTypedReplyAndSettleWaitsForIt) {
    ApiPeer peer;
    peer.OnJson("charge/create/", R"({"code":0,"data":{"order_id":"paypal_1","url":"u"}})");
    const auto run = RunAgainst(peer,
                                "send ChargeCreateRequest - paypal 7\n"
                                "send ChargeCreateRequest - paypal 7\n"
                                "settle 10\n"
                                "settle\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = run.OutLines();
    // Four script lines give three output lines: one reply, since the second send adds none, then
    // one line for each settle.
    ASSERT_EQ(lines.size(), 3u) << run.out;
    const Json reply = Json::parse(lines[0]);
    EXPECT_EQ(reply["send"], "ChargeCreateRequest");
    EXPECT_EQ(reply["api"], "charge/create/");
    EXPECT_EQ(reply["result"]["code"], 0);
    EXPECT_EQ(reply["result"]["data"]["order_id"], "paypal_1");
    EXPECT_EQ(Json::parse(lines[1])["settle"], true);
    EXPECT_GT(Json::parse(lines[1])["frames"].get<int>(), 0);
    EXPECT_EQ(lines[2], R"({"settle":true,"frames":0})") << "nothing left to wait for";
    ASSERT_EQ(peer.Count(), 1u) << "the second send found its path in flight";
    const auto sent = peer.Requests()[0];
    // The signature is computed again from the fields that arrived, so a game signing with any key
    // but the deployment's would fail here.
    EXPECT_EQ(sent.Field("signature"), apitest::ServerSignature(sent.fields, kAuthKey));
}

TEST(NetScript, ASwallowedReplyPrintsNothingAndBadArgumentsStopTheScript) {
    ApiPeer peer;
    // A reply with this code produces no line of its own, which leaves the settle's line as the
    // whole output.
    peer.OnJson("kyc/status", R"({"code":1129})");
    const auto quiet = RunAgainst(peer, "send KYCStatusRequest basic\nsettle 10\n");
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    ASSERT_EQ(quiet.OutLines().size(), 1u) << quiet.out;
    EXPECT_EQ(Json::parse(quiet.OutLines()[0])["settle"], true);

    struct Case {
        const char* line;
        const char* says;
    };
    // Each bad line gets its own process, because the first one ends the script with status 2.
    for (const Case c :
         {Case{"send ChargeCreateRequest - paypal seven", "INT"},
          Case{"send ChargeCreateRequest - paypal", "TEXT TEXT INT"},
          Case{"send NoSuchRequest", "unknown request class"}, Case{"settle soon", "settle [S]"}}) {
        const auto run = RunAgainst(peer, std::string(c.line) + "\n");
        EXPECT_EQ(run.status, 2) << c.line;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}
