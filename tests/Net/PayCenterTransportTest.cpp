/*
 * Sends pay-center requests through the real transport to a PayCenterPeer on loopback and checks
 * both ends: the bytes that arrive, and the callback, overlay and log on the client. A test sets
 * the peer's answer and holds first, then posts, then runs frames until its condition is met and
 * the manager is idle. Holding an answer past a scaled-down time-out stands in for a server that
 * does not reply. Signatures are recomputed from the decoded wire data, so an encoding that
 * altered a value would show as a mismatch.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "App/Scene/SceneParts.h"
#include "Deposit/Panels/WaittingUI.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Net/Api/ServerTimeTool.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/NetActivity.h"
#include "Net/PayCenter/LaunchPaypalRequest.h"
#include "Net/PayCenter/PayCenterHttpManager.h"
#include "Net/PayCenter/QueryOrderRequest.h"
#include "PayCenterPeer.h"
#include "Support/RunUntil.h"

namespace {

using Keys = std::vector<std::string>;
using Names = std::vector<std::string>;

// Four distinct, recognisable strings, so that the last test can search the log for each of them
// without chance matches.
constexpr const char* kAppKey = "app-key-7f3e1c";
constexpr const char* kSecret = "secret-0123456789abcdef01234567";
constexpr const char* kAuthKey = "auth-key-9c2d";
constexpr const char* kMessageKey = "msgkey-456789abc";

// The transport with the scene's overlay in front of a pay center on loopback, on the manual
// clock, so waits between attempts pass in frames while exchanges take real time.
class PayCenterTransportTest : public ::testing::Test {
  protected:
    // The peer is a member and already listening, so its address is known here. The overlay and
    // the manager have to be created before a test runs, because Waiting and Quiet go through
    // their static Instance pointers.
    void SetUp() override {
        engine::Log::SetEcho(false);
        config_ = engine_.CreateObject("FunctionDefine")->AddComponent<FunctionDefine>();
        config_->payCenterUrl = peer_.BaseUrl();
        config_->payCenterAppKey = kAppKey;
        config_->payCenterAppSecret = kSecret;
        config_->authKey = kAuthKey;
        config_->messageEncryptKey = kMessageKey;
        config_->userId = 31415;
        scene::BuildWaitting(engine_);
        engine_.CreateObject("PayCenterHttpManager")->AddComponent<PayCenterHttpManager>();
        engine_.Frame();
    }
    // Every exchange of this engine's pay-center transport waits scale times its time-out.
    void ScaleTimeOuts(double scale) {
        // Scales the transport and leaves each request's own timeout alone: at 0.003 a 30 s
        // request gives up after 0.09 s.
        TransportContext::Of(engine_).payCenter.timeoutScale = scale;
    }

    // Frames back to back until the condition holds; the bound is generous for loaded machines.
    bool RunUntil(const std::function<bool()>& done, double seconds = 15) {
        // The leading :: picks the helper from Support; without it the name would find this member
        // function instead.
        return ::RunUntil(engine_, done, std::chrono::duration<double>(seconds));
    }
    // Tests wait for this together with their callback, since the text may arrive before the
    // manager has finished with the exchange.
    bool Quiet() { return !PayCenterHttpManager::Instance->Busy(); }
    Names Waiting() { return WaittingUI::Instance->VisibleNames(); }
    // What the pay center signs and the client sent, from the bytes of one hit.
    static PayCenterPeer::Pairs FormOf(const PayCenterPeer::Hit& hit) {
        // Form encoding writes a space as +, so it is turned back here. In QueryOf a + stays a +,
        // as the client escapes only ampersands there.
        return PayCenterPeer::Decode(hit.body, true);
    }
    static PayCenterPeer::Pairs QueryOf(const PayCenterPeer::Hit& hit) {
        return PayCenterPeer::Decode(hit.query, false);
    }
    // The callback keeps a reference to texts, so the vector has to outlive the request. The order
    // id contains an ampersand to test escaping, and the amount is a double to test its text form.
    std::shared_ptr<LaunchPaypalRequest> Paypal(std::vector<std::string>& texts) {
        auto request = std::make_shared<LaunchPaypalRequest>(
            [&texts](const std::string& text) { texts.push_back(text); });
        request->AddParam("app_order_id", std::string("o-1&2"));
        request->AddParam("amount", 9.99);
        return request;
    }

    // Declared before engine_ so that it is destroyed after it: the server is still up while the
    // engine and its transport shut down.
    PayCenterPeer peer_;
    engine::Engine engine_;
    FunctionDefine* config_ = nullptr;
};

TEST_F(PayCenterTransportTest, AFormPostIsSignedOverWhatArrivesAndShowsItsOverlayMeanwhile) {
    std::vector<std::string> texts;
    // Keeps the exchange open so that the overlay can be observed while it is in flight.
    peer_.HoldFirst(1);
    peer_.Answer(200, R"({"info":"","status":1,"data":{"order_no":"PC-1"}})");
    auto request = Paypal(texts);
    request->SetWaitName("DepositInfoUI");
    // Lower bound for the timestamp checked further down, so it has to be taken before Post.
    const long long postedAt = ServerTimeTool::ServerTimeSpanSecondsInt32();
    request->Post();
    ASSERT_TRUE(RunUntil([&] { return peer_.HitCount() == 1; }));
    // The overlay shows the name with the prefix added by SetWaitName.
    EXPECT_EQ(Waiting(), (Names{"PayC_DepositInfoUI"}));
    peer_.Release();
    ASSERT_TRUE(RunUntil([&] { return !texts.empty() && Quiet(); }));

    EXPECT_EQ(texts, (Keys{R"({"info":"","status":1,"data":{"order_no":"PC-1"}})"}));
    EXPECT_TRUE(Waiting().empty());
    const auto hit = peer_.Hits().at(0);
    EXPECT_EQ(hit.method, "POST");
    EXPECT_EQ(hit.path, "/api/v1/payments/paypal");
    EXPECT_EQ(hit.contentType, "application/x-www-form-urlencoded");
    // Adding the two counts checks both headers at once: the sum is 0 only if neither was sent.
    EXPECT_EQ(hit.headers.count("AppVer") + hit.headers.count("AppPlatform"), 0u)
        << "the pay center gets no default headers";
    const auto form = FormOf(hit);
    // The first attempt goes out in insertion order; compare the retry test, where the order has
    // changed.
    EXPECT_EQ(PayCenterPeer::Keys(form), (Keys{"nonce", "app_key", "app_user_id", "app_order_id",
                                               "amount", "timestamp", "signature"}));
    EXPECT_EQ(PayCenterPeer::Value(form, "app_key"), kAppKey);
    EXPECT_EQ(PayCenterPeer::Value(form, "app_user_id"), "31415");
    EXPECT_EQ(PayCenterPeer::Value(form, "app_order_id"), "o-1&2");
    EXPECT_EQ(PayCenterPeer::Value(form, "amount"), "9.99");
    // The client clock's second when the form was built; a slow run may cross into the next.
    const long long stamped = std::stoll(PayCenterPeer::Value(form, "timestamp"));
    EXPECT_GE(stamped, postedAt);
    EXPECT_LE(stamped, ServerTimeTool::ServerTimeSpanSecondsInt32());
    // SignatureOf drops the signature entry and sorts the rest itself, so the arrival order of the
    // fields does not matter.
    EXPECT_EQ(PayCenterPeer::Value(form, "signature"), PayCenterPeer::SignatureOf(form, kSecret));
}

TEST_F(PayCenterTransportTest, ARetryGoesOutSortedWithAFreshTimestampAndSignature) {
    ScaleTimeOuts(0.01);  // 0.3 s a try
    std::vector<std::string> texts;
    // Only the first hit is held and the test never releases it, so the first try has to time out
    // and the second is answered at once.
    peer_.HoldFirst(1);
    auto request = Paypal(texts);
    request->Post();
    ASSERT_TRUE(RunUntil([&] { return !texts.empty() && Quiet(); }));
    // One callback for two tries: the try that timed out reports nothing.
    ASSERT_EQ(texts.size(), 1u);
    const auto hits = peer_.Hits();
    ASSERT_EQ(hits.size(), 2u);
    const auto first = FormOf(hits[0]);
    const auto second = FormOf(hits[1]);
    EXPECT_EQ(PayCenterPeer::Keys(second), (Keys{"amount", "app_key", "app_order_id", "app_user_id",
                                                 "nonce", "timestamp", "signature"}))
        << "the first signing left the parameters sorted";
    // The nonce is drawn once per request, not once per try.
    EXPECT_EQ(PayCenterPeer::Value(second, "nonce"), PayCenterPeer::Value(first, "nonce"));
    // Strictly greater, because the pause between tries is a full second and so moves the
    // timestamp on by at least one.
    EXPECT_GT(std::stoll(PayCenterPeer::Value(second, "timestamp")),
              std::stoll(PayCenterPeer::Value(first, "timestamp")));
    // Each try has to carry a signature over its own timestamp; sending the first one again would
    // fail on the second form.
    for (const auto& form : {first, second})
        EXPECT_EQ(PayCenterPeer::Value(form, "signature"),
                  PayCenterPeer::SignatureOf(form, kSecret));
}

TEST_F(PayCenterTransportTest, AnOrderQueryIsAGetWithTheSignatureFirstInItsQuery) {
    std::string text;
    const std::string reply = R"({"status":1,"data":{"order_no":"PC&7","status":3}})";
    peer_.Answer(200, reply);
    auto query =
        std::make_shared<QueryOrderRequest>("PC&7", [&text](const std::string& t) { text = t; });
    query->Get();
    ASSERT_TRUE(RunUntil([&] { return !text.empty() && Quiet(); }));
    EXPECT_EQ(text, reply);
    const auto hit = peer_.Hits().at(0);
    EXPECT_EQ(hit.method, "GET");
    EXPECT_EQ(hit.path, "/api/v1/client/orders/query");
    // Everything travels in the query, so a GET has no body.
    EXPECT_EQ(hit.body, "");
    const auto pairs = QueryOf(hit);
    EXPECT_EQ(PayCenterPeer::Keys(pairs),
              (Keys{"signature", "app_key", "app_user_id", "nonce", "order_no", "timestamp"}));
    EXPECT_EQ(PayCenterPeer::Value(pairs, "order_no"), "PC&7");
    // Looks at the raw query as well, since the decoded value alone would not show how the
    // ampersand was escaped.
    EXPECT_NE(hit.query.find("order_no=PC%267"), std::string::npos);
    EXPECT_EQ(PayCenterPeer::Value(pairs, "signature"), PayCenterPeer::SignatureOf(pairs, kSecret));
}

TEST_F(PayCenterTransportTest, AFailureStatusIsDeliveredOnceAsAFailureEnvelope) {
    engine::Log::Capture log;
    std::vector<std::string> texts;
    peer_.Answer(404, "no such path");
    auto request = Paypal(texts);
    request->Post();
    ASSERT_TRUE(RunUntil([&] { return !texts.empty() && Quiet(); }));
    // Extra frames give an unwanted retry or second callback the chance to appear before the
    // counts are checked.
    for (int i = 0; i < 30; ++i)
        engine_.Frame();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(peer_.HitCount(), 1u) << "an answered request is not retried";
    // The caller can parse a server failure like any other reply, because it arrives in the pay
    // center's own envelope form.
    const auto envelope = PayCenterResponse::ToObject<PayCenterResponse>(texts[0]);
    const std::string message =
        "Request Successfully, but server error. Status Code: 404-Not Found, Text: no such path";
    EXPECT_EQ(envelope.Status(), 0);
    EXPECT_TRUE(envelope.IsFailed());
    EXPECT_EQ(envelope.ErrorString(), "error_code=0,error_msg=" + message);
    // The status line and the server's text are for the log and ErrorString; the player gets the
    // generic message.
    EXPECT_EQ(envelope.ErrorStringToUser(), "Charge Failed");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "【payments/paypal】:" + message));
}

// 304 counts as an answer like 200: its (empty) body is delivered as it came, not wrapped as a
// failure; a body that is no text is delivered too but logged only as its length and hex.
TEST_F(PayCenterTransportTest, NotModifiedAndBodiesThatAreNoTextAreDeliveredAsTheyCame) {
    struct Case {
        int status;
        std::string body, logged;
    };
    // The body is built with an explicit length of 5, as a plain C string would end at the zero
    // byte inside it.
    const Case cases[] = {
        {304, "", "【PayCenter Response payments/paypal】"},
        {200, std::string("\x1f\x8b\x08\x00\xff", 5), "<5 bytes, not text: 1f 8b 08 00 ff>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A new capture for each case, so a line logged by the first cannot satisfy the second.
        engine::Log::Capture log;
        std::vector<std::string> texts;
        peer_.Answer(c.status, c.body);
        // The temporary shared_ptr is gone after this statement, so the transport has to keep the
        // request alive until the reply is delivered.
        Paypal(texts)->Post();
        ASSERT_TRUE(RunUntil([&] { return !texts.empty() && Quiet(); }));
        EXPECT_EQ(texts, std::vector<std::string>{c.body});
        EXPECT_TRUE(log.Contains(c.logged));
        for (const auto& line : log.Lines())
            EXPECT_EQ(line.text.find('\x8b'), std::string::npos) << line.text;
    }
}

TEST_F(PayCenterTransportTest, ATimeOutIsTriedFiveTimesAndNeverReachesTheCaller) {
    ScaleTimeOuts(0.003);  // 0.09 s a try
    int calls = 0;
    // Holds as many hits as the request has tries, so not one of them is answered in time.
    peer_.HoldFirst(5);
    auto request = std::make_shared<LaunchPaypalRequest>([&calls](const std::string&) { ++calls; });
    request->SetWaitName("DepositInfoUI");
    request->Post();
    ASSERT_TRUE(RunUntil([&] { return peer_.HitCount() == 5 && Quiet(); }));
    // Room for a sixth try to show itself, if there were one.
    for (int i = 0; i < 120; ++i)
        engine_.Frame();
    EXPECT_EQ(peer_.HitCount(), 5u);
    EXPECT_EQ(calls, 0);
    // The transport counts repeat down in the request itself, from 5 to 0, so this object has no
    // tries left for another Post.
    EXPECT_EQ(request->repeat, 0);
    EXPECT_TRUE(Waiting().empty());
    // The path has to leave the in-flight set even after a final failure, or later requests to it
    // would be dropped.
    EXPECT_TRUE(PayCenterHttpManager::uniqueAPIs().empty());
    EXPECT_FALSE(NetActivity::Of(engine_).Busy());
}

TEST_F(PayCenterTransportTest, AReplyPastTheBodyCapCostsAWarningAndNoCallback) {
    engine::Log::Capture log;
    int calls = 0;
    // 5 << 20 is 5242880 bytes, which is more than the transport accepts for one reply.
    peer_.Answer(200, std::string(5 << 20, 'x'));
    auto request = std::make_shared<LaunchPaypalRequest>([&calls](const std::string&) { ++calls; });
    // A single try, so one hit and no callback is the final outcome and not a stage between
    // retries.
    request->repeat = 1;
    request->Post();
    ASSERT_TRUE(RunUntil([&] { return peer_.HitCount() == 1 && Quiet(); }));
    // Unlike a 404, which is delivered as a failure envelope, a reply that is cut off tells the
    // caller nothing; only the log shows it.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "HttpClient【payments/paypal】:"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "exceeded the cap"));
    EXPECT_TRUE(PayCenterHttpManager::uniqueAPIs().empty());
}

TEST_F(PayCenterTransportTest, ASecondRequestToAPathInFlightIsDroppedSilently) {
    std::vector<std::string> first;
    std::vector<std::string> second;
    peer_.HoldFirst(1);
    Paypal(first)->Post();
    // Lets the manager take up the first request before the second is posted.
    engine_.Frame();
    // The same path is still in flight, so this request is discarded. Its callback is never
    // called, not even with a failure.
    Paypal(second)->Post();
    ASSERT_TRUE(RunUntil([&] { return peer_.HitCount() == 1; }));
    peer_.Release();
    ASSERT_TRUE(RunUntil([&] { return !first.empty() && Quiet(); }));
    // Checked once the first request is done, so a second one that had merely been queued would
    // have had its chance to start.
    EXPECT_EQ(peer_.HitCount(), 1u);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_TRUE(second.empty());
}

TEST_F(PayCenterTransportTest, ABodyThatCannotBeBuiltEndsTheRequestWithoutSending) {
    std::vector<std::string> texts;
    auto broken = Paypal(texts);
    // Selects the JSON body instead of form fields. Only JSON requires valid UTF-8, which is what
    // makes the name below unbuildable.
    broken->useRawData = true;
    broken->SetWaitName("DepositInfoUI");
    broken->AddParam("name", std::string("\xff\xfe"));  // not UTF-8: no JSON text holds it
    broken->Post();
    ASSERT_TRUE(RunUntil([&] { return !texts.empty() && Quiet(); }));
    EXPECT_EQ(peer_.HitCount(), 0u);
    EXPECT_TRUE(Waiting().empty());
    const auto envelope = PayCenterResponse::ToObject<PayCenterResponse>(texts[0]);
    EXPECT_TRUE(envelope.IsFailed());
    ASSERT_TRUE(envelope.error.has_value());
    // The code for a request that could not be built, as opposed to 0, which wraps a failure
    // status from the server.
    EXPECT_EQ(envelope.error->error_code, 100000);
    EXPECT_NE(envelope.error->error_msg.find("[payments/paypal]: error="), std::string::npos);

    // The path is free again: the next request to it goes out, as a JSON body this time.
    auto fixed = Paypal(texts);
    fixed->useRawData = true;
    fixed->Post();
    ASSERT_TRUE(RunUntil([&] { return texts.size() == 2 && Quiet(); }));
    ASSERT_EQ(peer_.HitCount(), 1u);
    const auto hit = peer_.Hits().at(0);
    EXPECT_EQ(hit.contentType, "application/json");
    const auto body = nlohmann::ordered_json::parse(hit.body);
    PayCenterPeer::Pairs members;
    // Strings are taken without their quotes and other values as dumped, to match the text that
    // was signed. This works for 9.99, but a double such as 2.0 would dump as "2.0" while its
    // signed text is "2".
    for (const auto& [key, value] : body.items())
        members.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
    EXPECT_EQ(PayCenterPeer::Keys(members), (Keys{"nonce", "app_key", "app_user_id", "app_order_id",
                                                  "amount", "timestamp", "signature"}));
    EXPECT_TRUE(body["app_user_id"].is_number_integer());
    EXPECT_TRUE(body["timestamp"].is_number_integer());
    EXPECT_EQ(body["amount"].dump(), "9.99");
    EXPECT_EQ(PayCenterPeer::Value(members, "signature"),
              PayCenterPeer::SignatureOf(members, kSecret));
}

TEST_F(PayCenterTransportTest, CardNumbersAndCodesAreMaskedInLoggedRepliesButDelivered) {
    const std::string reply = R"({"status":1,"data":{"card_number":"4111111111111111","cvc":"737",)"
                              R"("note":"paid with 5500005555555559 today"}})";
    // Success and failure replies are logged in different ways, so the masking is checked on both.
    for (int status : {200, 402}) {
        engine::Log::Capture log;
        std::vector<std::string> texts;
        peer_.Answer(status, reply);
        Paypal(texts)->Post();
        ASSERT_TRUE(RunUntil([&] { return !texts.empty() && Quiet(); }));
        // Only the 200 reply comes through unchanged; for 402 the caller gets a failure envelope
        // instead.
        if (status == 200) {
            EXPECT_EQ(texts[0], reply) << "the caller gets the reply as it came";
        }
        // Proves that a reply line was logged at all; with an empty log the search below would
        // pass without testing anything.
        ASSERT_TRUE(log.Contains("payments/paypal】")) << status;
        // The code as the reply quotes it: three bare digits turn up by chance in ports and
        // timestamps.
        for (const auto& line : log.Lines())
            for (const char* secret : {"4111111111111111", "\"737\"", "5500005555555559"})
                EXPECT_EQ(line.text.find(secret), std::string::npos) << status << line.text;
    }
}

TEST_F(PayCenterTransportTest, AClockPastThirtyTwoBitsEndsTheRequestLikeABadBody) {
    // The server time is static and outlives the test, so it is saved here and put back below.
    const double now = ServerTimeTool::ServerTimeSpanSeconds();
    ServerTimeTool::Set(3e9);  // after 2038: no 32-bit timestamp holds it
    std::vector<std::string> texts;
    auto query = std::make_shared<QueryOrderRequest>(
        "PC-1", [&texts](const std::string& t) { texts.push_back(t); });
    query->SetWaitName("DepositInfoUI");
    query->Get();
    // The result is stored rather than asserted on the spot: a failing ASSERT returns at once and
    // would leave the clock at 3e9 for later tests.
    const bool ended = RunUntil([&] { return !texts.empty() && Quiet(); });
    ServerTimeTool::Set(now);
    ASSERT_TRUE(ended);
    EXPECT_EQ(peer_.HitCount(), 0u);
    EXPECT_TRUE(Waiting().empty());
    EXPECT_TRUE(PayCenterHttpManager::uniqueAPIs().empty());
    const auto envelope = PayCenterResponse::ToObject<PayCenterResponse>(texts.at(0));
    ASSERT_TRUE(envelope.error.has_value());
    // The same code as for a body that cannot be built: here the timestamp fails, as 3000000000 is
    // above the signed 32-bit limit of 2147483647.
    EXPECT_EQ(envelope.error->error_code, 100000);
}

TEST_F(PayCenterTransportTest, NoKeyOrSecretReachesALogLineOverWholeRequestCycles) {
    engine::Log::Capture log;
    // Applies to the whole test, so that the held request further down times out after 0.09 s
    // instead of 30 s.
    ScaleTimeOuts(0.003);
    std::vector<std::string> texts;
    // An answer, a failure status, a time-out followed by an answer, a query.
    Paypal(texts)->Post();
    // Each step waits until the number of texts has grown by one and the manager is idle, because
    // a request posted to a busy path would be dropped.
    ASSERT_TRUE(RunUntil([&] { return texts.size() == 1 && Quiet(); }));
    peer_.Answer(500, "down");
    // Sent as JSON, so the log lines for that kind of body are covered as well as those for forms.
    auto raw = Paypal(texts);
    raw->useRawData = true;
    raw->Post();
    ASSERT_TRUE(RunUntil([&] { return texts.size() == 2 && Quiet(); }));
    peer_.Answer(200, R"({"status":1})");
    // Only the first try of the next request is held; its retry is answered, which adds the log
    // lines of a time-out and a second attempt.
    peer_.HoldFirst(1);
    Paypal(texts)->Post();
    ASSERT_TRUE(RunUntil([&] { return texts.size() == 3 && Quiet(); }));
    std::make_shared<QueryOrderRequest>("PC-1", [&texts](const std::string& t) {
        texts.push_back(t);
    })->Get();
    ASSERT_TRUE(RunUntil([&] { return texts.size() == 4 && Quiet(); }));

    // These two make sure that requests and failures really were logged, so that the search below
    // has lines to look through.
    ASSERT_TRUE(log.Contains("【PayCenterRequest client/orders/query】"));
    ASSERT_TRUE(log.Contains(engine::LogLevel::Warning, "【payments/paypal】:"));
    for (const auto& line : log.Lines())
        for (const char* secret : {kAppKey, kSecret, kAuthKey, kMessageKey})
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

}  // namespace
