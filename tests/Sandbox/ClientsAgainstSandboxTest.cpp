// The game's own clients, started by the game, against the sandbox the game starts: both sides
// built from the wire rules separately, so this is where a difference between them shows.
#include <chrono>
#include <fstream>
#include <thread>

#include "App/Deployment.h"
#include "App/EmbeddedSandbox.h"
#include "App/GameHost.h"
#include "Engine/Crypto/Base64.h"
#include "Net/Api/ApiHttpManager.h"
#include "Net/Api/ChargeRequests.h"
#include "Net/Api/HttpRequest.h"
#include "Net/Api/Response.h"
#include "Net/PayCenter/LaunchCashAppRequest.h"
#include "Net/PayCenter/LaunchCreditCardRequest.h"
#include "Net/PayCenter/LaunchPaypalRequest.h"
#include "Net/PayCenter/PayCenterHttpManager.h"
#include "Net/PayCenter/QueryOrderRequest.h"
#include "SandboxFixture.h"
#include "Support/RunUntil.h"

namespace sandbox_test {
namespace {

// Sends the game's own backend and pay-center requests to the sandbox a GameHost has started and
// checks the answers as the callbacks receive them. Each test calls Launch first, because
// Sandbox(), RunUntil() and the transport managers depend on the running host. A test posts a
// request, then runs frames until the expected number of replies has arrived: backend replies
// gather in a local BackendReplies, pay-center replies in the shared payReplies_. Where a purchase
// needs the customer, Press stands in for the browser.
class ClientsAgainstSandboxTest : public ScratchFolderTest<> {
  protected:
    ClientsAgainstSandboxTest() : ScratchFolderTest("clients-sandbox") {}

    // An empty argument leaves options.deployment unset, so the game starts with no deployment
    // file; either way the tests here need a sandbox, and a null one fails at once.
    void Launch(const std::string& deploymentJson = "") {
        GameOptions options;
        options.dataDir = folder_ / "data";
        options.seed = 3;
        if (!deploymentJson.empty()) {
            options.deployment = folder_ / "deployment.json";
            // The temporary stream closes at the end of this statement, so the whole text is
            // written before GameHost is built with its path.
            std::ofstream(*options.deployment) << deploymentJson;
        }
        host_ = std::make_unique<GameHost>(options);
        host_->Frames(2);
        ASSERT_NE(host_->sandbox(), nullptr);
        // Looked up through the engine, so this has to wait for the host, and it has to precede
        // the test's first request.
        TransportContext& transports = TransportContext::Of(host_->engine());
        transports.gameBackend.timeoutScale = 0.05;
        transports.payCenter.timeoutScale = 0.05;
    }
    void TearDown() override {
        host_.reset();
        ScratchFolderTest::TearDown();
    }
    sandbox::SandboxServer& Sandbox() { return host_->sandbox()->server(); }

    // Frames until the condition holds, bounded in real time.
    bool RunUntil(const std::function<bool()>& done, int seconds = 10) {
        return ::RunUntil(host_->engine(), done, std::chrono::seconds(seconds));
    }
    // A reply count tells that a callback ran, not that the managers are done; most waits on
    // pay-center replies check both.
    bool Settled() {
        return !ApiHttpManager::Instance->Busy() && !PayCenterHttpManager::Instance->Busy();
    }
    // Blocks the test thread without running frames, so the sandbox has to answer independently of
    // the game's loop. The client does not follow redirects by default, so the 303 itself is seen.
    void Press(const std::string& orderNo, const std::string& button) {
        httplib::Client browser(Sandbox().BaseUrl());
        ASSERT_EQ(browser
                      .Post("/checkout/" + orderNo + "/" + button, "",
                            "application/x-www-form-urlencoded")
                      ->status,
                  303);
    }

    // The backend's replies as the callbacks got them.
    struct BackendReplies {
        std::vector<nlohmann::json> all;
        // The callback keeps a pointer to this object, so a BackendReplies has to stay in place
        // until its requests are finished.
        delegate_OnResult Callback() {
            return [this](const Response& r) {
                auto record = nlohmann::json::parse(r.ToJson());
                record["code"] = r.code;
                all.push_back(record);
            };
        }
    };
    std::vector<std::string> payReplies_;
    PayCenterRequest::delegate_OnResult PayCallback() {
        return [this](const std::string& text) { payReplies_.push_back(text); };
    }
    void AddOrder(PayCenterRequest& request, const std::string& appOrderId, double amount) {
        request.AddParam("app_order_id", appOrderId);
        request.AddParam("amount", amount);
        request.AddParam("callback_url", std::string("http://"));
        request.AddParam("currency", std::string("USD"));
    }
    QueryOrderResponse QueryOrder(const std::string& orderNo) {
        // The list may already hold older replies: after a launch it has 1 entry, so the query is
        // answered once it has 2, and back() is then the query's own.
        const size_t before = payReplies_.size();
        std::make_shared<QueryOrderRequest>(orderNo, PayCallback())->Get();
        EXPECT_TRUE(RunUntil([&] { return payReplies_.size() > before && Settled(); }));
        return PayCenterResponse::ToObject<QueryOrderResponse>(payReplies_.back());
    }

    std::unique_ptr<GameHost> host_;
};

TEST_F(ClientsAgainstSandboxTest, BackendCreateCheckoutAndCommit) {
    Launch(R"({"payCenterUrl": "sandbox", "isPayCenter": false})");
    BackendReplies replies;
    std::make_shared<ChargeCreateRequest>("", "cash_app", 4, replies.Callback())->Post();
    ASSERT_TRUE(RunUntil([&] { return replies.all.size() == 1; }));
    ASSERT_EQ(replies.all[0]["code"], 0) << replies.all[0].dump();
    const std::string orderId = replies.all[0]["data"]["order_id"];
    EXPECT_TRUE(orderId.starts_with("cash_app_"));
    Press(orderId, "pay");
    // Comes after the press, so the status in the second reply is that of a paid checkout.
    std::make_shared<ChargeWebviewCommitRequest>(orderId, "", "", replies.Callback())->Post();
    ASSERT_TRUE(RunUntil([&] { return replies.all.size() == 2; }));
    EXPECT_EQ(replies.all[1]["code"], 0);
    EXPECT_EQ(replies.all[1]["data"]["status"], 3);
}

TEST_F(ClientsAgainstSandboxTest, EncryptedAndCompressedBackendExchange) {
    Launch(R"({"payCenterUrl": "sandbox", "isOpenMessageEncrypt": true})");
    BackendReplies replies;
    auto request = std::make_shared<ChargeMallRequest>(replies.Callback());
    request->UseEncrypt();
    request->UseGZipCompress();
    request->Post();
    ASSERT_TRUE(RunUntil([&] { return replies.all.size() == 1; }));
    ASSERT_EQ(replies.all[0]["code"], 0) << replies.all[0].dump();
    // Checks the payload too: an envelope that came through without its list would count 0 entries
    // here.
    EXPECT_EQ(replies.all[0]["data"]["list"].size(), 7u);
}

TEST_F(ClientsAgainstSandboxTest, PayCenterLaunchesAndQueriesSignedByTheClient) {
    Launch();
    for (int channel = 0; channel < 2; ++channel) {
        // Both arms of the conditional need a common type, hence the cast on the first. Round 0 is
        // PayPal and gets paid, round 1 is Cash App and gets cancelled.
        std::shared_ptr<PayCenterRequest> launch =
            channel == 0 ? std::shared_ptr<PayCenterRequest>(
                               std::make_shared<LaunchPaypalRequest>(PayCallback()))
                         : std::make_shared<LaunchCashAppRequest>(PayCallback());
        AddOrder(*launch, "client-" + std::to_string(channel), 19.99);
        launch->Post();
        ASSERT_TRUE(RunUntil([&] { return payReplies_.size() == 1 && Settled(); }));
        const auto reply = PayCenterResponse::ToObject<LaunchPaypalResponse>(payReplies_[0]);
        ASSERT_EQ(reply.Status(), 1) << payReplies_[0];
        EXPECT_EQ(reply.data.step, "webview");
        EXPECT_EQ(QueryOrder(reply.data.order_no).data.status, 1);
        Press(reply.data.order_no, channel == 0 ? "pay" : "cancel");
        const auto query = QueryOrder(reply.data.order_no);
        EXPECT_EQ(query.data.State(),
                  channel == 0 ? QueryOrderState::PaySuccess : QueryOrderState::PayCancel);
        EXPECT_EQ(query.data.amount, "19.99");
        // By now the list holds three replies, the launch and two queries. Left in place, the next
        // launch would make it four and the wait for exactly one would time out.
        payReplies_.clear();
    }
}

TEST_F(ClientsAgainstSandboxTest, CardHelpersDecipherWithTheClientsOwnTool) {
    Launch();
    auto launch = std::make_shared<LaunchCreditCardRequest>(PayCallback());
    AddOrder(*launch, "client-card", 5.0);
    for (auto [key, value] :
         std::vector<std::pair<const char*, const char*>>{{"country", "US"},
                                                          {"card_number", "4000002760003184"},
                                                          {"cvc", "123"},
                                                          {"year", "2030"},
                                                          {"month", "12"},
                                                          {"first_name", "Ada"},
                                                          {"last_name", "Lovelace"},
                                                          {"email", "ada@example.com"},
                                                          {"white_list", ""}})
        launch->AddParam(key, std::string(value));
    launch->Post();
    ASSERT_TRUE(RunUntil([&] { return payReplies_.size() == 1 && Settled(); }));
    const auto reply = PayCenterResponse::ToObject<LaunchCreditCardResponse>(payReplies_[0]);
    ASSERT_EQ(reply.Status(), 1) << payReplies_[0];
    EXPECT_EQ(reply.data.step, "webview");
    const auto scripts = reply.data.HelperToJavaScript();
    ASSERT_TRUE(scripts && scripts->size() == 1);
    EXPECT_NE(reply.data.url.find(scripts->at(0).sub_string), std::string::npos);
    // DecodeOrThrow ends the test on text that is not Base64; finding the function's source
    // afterwards shows that every decoding step gave back readable script.
    const std::string script = engine::Base64::DecodeOrThrow(scripts->at(0).script);
    EXPECT_NE(script.find("function all()"), std::string::npos);
}

TEST_F(ClientsAgainstSandboxTest, TheClientsRideOutTheFaultList) {
    Launch();
    auto launch = std::make_shared<LaunchPaypalRequest>(PayCallback());
    AddOrder(*launch, "faults", 5.0);
    Sandbox().Faults().AddRules({"payments/paypal:reset*2"});
    launch->Post();
    // Two resets, then the third attempt of the same nonce gets the order the first one made.
    ASSERT_TRUE(RunUntil([&] { return payReplies_.size() == 1 && Settled(); }));
    const auto reply = PayCenterResponse::ToObject<LaunchPaypalResponse>(payReplies_[0]);
    EXPECT_EQ(reply.Status(), 1) << payReplies_[0];
    // Three attempts got as far as the sandbox, so a second order here would mean a retry had been
    // booked as a new purchase.
    EXPECT_EQ(Sandbox().Orders().All().size(), 1u);

    // The rule covers one answer only, so a query that was tried again would succeed; a failed
    // result shows that, unlike a reset, a 500 is passed on to the caller.
    Sandbox().Faults().AddRules({"client/orders/query:status=500*1"});
    const auto failed = QueryOrder(reply.data.order_no);
    EXPECT_TRUE(failed.IsFailed());
    EXPECT_EQ(failed.ErrorStringToUser(), "Charge Failed");
    // Changes one answer, not the order: the first query reads as cancelled, the next finds the
    // order still being paid.
    Sandbox().Faults().AddRules({"client/orders/query:state=9*1"});
    EXPECT_EQ(QueryOrder(reply.data.order_no).data.State(), QueryOrderState::PayCancel);
    EXPECT_EQ(QueryOrder(reply.data.order_no).data.State(), QueryOrderState::Paying);

    BackendReplies replies;
    Sandbox().Faults().AddRules({"charge/create/:code=1129*1", "charge/mall:huge*1"});
    std::make_shared<ChargeCreateRequest>("", "paypal", 1, replies.Callback())->Post();
    std::make_shared<ChargeMallRequest>(replies.Callback())->Post();
    // Two requests but one expected callback, so the count alone could be met while the other
    // request was still running; Settled() rules that out.
    ASSERT_TRUE(RunUntil([&] { return replies.all.size() == 1 && Settled(); }));
    // 1129 ends the create without a callback; the body past the cap fails the mall.
    EXPECT_LT(replies.all[0]["code"], 0) << replies.all[0].dump();

    // Bytes that are no JSON (nor UTF-8) cost the request, not the game: the caller gets its
    // failure envelope, the path is free again and the next request on it is answered.
    Sandbox().Faults().AddRules({"charge/channel:garbage*1"});
    const size_t beforeGarbage = replies.all.size();
    std::make_shared<ChargeChannelRequest>(replies.Callback())->Post();
    // Waits for the rule to be used up instead of for a reply, leaving the exact count to the next
    // check. The list must be wholly empty, so the rules added earlier have to be spent by now
    // too.
    ASSERT_TRUE(RunUntil([&] { return Sandbox().Faults().Describe().empty() && Settled(); }));
    ASSERT_EQ(replies.all.size(), beforeGarbage + 1);
    EXPECT_NE(replies.all.back()["code"], 0) << replies.all.back().dump();
    const size_t before = replies.all.size();
    std::make_shared<ChargeChannelRequest>(replies.Callback())->Post();
    ASSERT_TRUE(RunUntil([&] { return replies.all.size() > before && Settled(); }));
    EXPECT_EQ(replies.all.back()["code"], 0) << replies.all.back().dump();
}

}  // namespace
}  // namespace sandbox_test
