/*
 * Checks that written fault rules are parsed or refused, and that a running sandbox server acts on
 * them. A rule reads path:kind, optionally followed by =value and *count. The rule tests call
 * Fault::Parse alone; the others load rules over HTTP or through Start and then send ordinary
 * requests to the paths the rules name. Matching requests use up a counted rule, so the order of
 * requests within a test is part of what it checks.
 */
#include <chrono>

#include "SandboxFixture.h"

namespace sandbox_test {
namespace {

using sandbox::Fault;
using sandbox::FaultKind;

TEST(FaultRuleTest, ParsesTheWrittenForms) {
    struct Case {
        const char* rule;
        const char* path;
        FaultKind kind;
        long long number;
        int remaining;
    };
    // remaining is the count after the asterisk, or -1 for a rule that does not wear off. The path
    // keeps its trailing slash, and huge without a number falls back to 8 << 20, which is 8388608
    // bytes.
    for (const Case c : std::vector<Case>{
             {"client/orders/query:status=500*1", "client/orders/query", FaultKind::Status, 500, 1},
             {"charge/create/:code=1129", "charge/create/", FaultKind::Code, 1129, -1},
             {"payments/paypal:delay=250*3", "payments/paypal", FaultKind::Delay, 250, 3},
             {"client/orders/query:state=9", "client/orders/query", FaultKind::State, 9, -1},
             {"payments/paypal:reset*2", "payments/paypal", FaultKind::Reset, 0, 2},
             {"charge/mall:huge", "charge/mall", FaultKind::Huge, 8 << 20, -1},
             {"charge/mall:chunked-huge=1000", "charge/mall", FaultKind::ChunkedHuge, 1000, -1},
         }) {
        std::string problem;
        const auto fault = Fault::Parse(c.rule, problem);
        ASSERT_TRUE(fault) << c.rule << ": " << problem;
        EXPECT_EQ(fault->path, c.path);
        EXPECT_EQ(fault->kind, c.kind) << c.rule;
        EXPECT_EQ(fault->number, c.number) << c.rule;
        EXPECT_EQ(fault->remaining, c.remaining) << c.rule;
    }
    std::string problem;
    // step takes a word, so its argument is read from value and not from number.
    EXPECT_EQ(Fault::Parse("payments/paypal:step=complete", problem)->value, "complete");
}

TEST(FaultRuleTest, RefusesMalformedSpecs) {
    // The list covers a missing path, a kind that lacks the value it needs, reset with a value it
    // does not take, and counts that are absent, zero or not a number. A refusal must also explain
    // itself in problem.
    for (const char* rule :
         {"no-colon", ":status=500", "a:unknown", "a:status", "a:status=99", "a:status=abc",
          "a:delay=-1", "a:reset=1", "a:hang*", "a:hang*0", "a:code=1*x", "a:step="}) {
        std::string problem;
        EXPECT_FALSE(Fault::Parse(rule, problem)) << rule;
        EXPECT_FALSE(problem.empty()) << rule;
    }
}

class FaultTest : public SandboxTest {
  protected:
    // The body is either one rule per line or a JSON array of rules; both are sent as text/plain.
    // A failed ASSERT leaves only this helper, so the calling test would run on.
    void SetFaults(const std::string& body) {
        auto result = client_->Post("/_sandbox/faults", body, "text/plain");
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
    }
    httplib::Result Mall() { return Backend("charge/mall", {}); }
};

TEST_F(FaultTest, CountedFaultsWearOffAndTheListClears) {
    SetFaults("charge/mall:status=503*2\ncharge/channel:code=1128");
    EXPECT_EQ(Mall()->status, 503);
    EXPECT_EQ(Mall()->status, 503);
    // The two 503 answers spent the count of 2, so the third request gets the normal reply. The
    // channel rule has no count and lasts until the DELETE.
    EXPECT_EQ(Json(Mall())["code"], 0);
    EXPECT_EQ(Json(Backend("charge/channel", {}))["code"], 1128);
    EXPECT_EQ(Json(Backend("charge/channel", {}))["code"], 1128);
    EXPECT_EQ(client_->Delete("/_sandbox/faults")->status, 200);
    EXPECT_EQ(Json(Backend("charge/channel", {}))["code"], 0);
    auto bad = client_->Post("/_sandbox/faults", R"(["charge/mall:nope"])", "application/json");
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(Json(client_->Get("/_sandbox/faults"))["faults"].size(), 0u);
}

TEST_F(FaultTest, ContentFaultsChangeOnlyWhatTheAnswerSays) {
    const auto launch = Json(PayCenterPost("payments/paypal", PayCenterParams(PaypalOrder("f1"))));
    const std::string orderNo = launch["data"]["order_no"];
    SetFaults(R"(["client/orders/query:state=3*1", "payments/paypal:step=complete*1",
                 "payments/citcon_cashapp:code=1000*1"])");
    EXPECT_EQ(Query(orderNo)["data"]["status"], 3);
    // The false state 3 served one query only. The order was not paid and still stands at 1.
    EXPECT_EQ(Query(orderNo)["data"]["status"], 1);
    EXPECT_EQ(StateOf(orderNo), 1);
    const auto stepped = Json(PayCenterPost("payments/paypal", PayCenterParams(PaypalOrder("f2"))));
    EXPECT_EQ(stepped["data"]["step"], "complete");
    const auto coded =
        Json(PayCenterPost("payments/citcon_cashapp", PayCenterParams(PaypalOrder("f3"))));
    EXPECT_EQ(coded["status"], 0);
    EXPECT_EQ(coded["error"]["error_code"], 1000);
}

TEST_F(FaultTest, TransportFaultsBreakTheExchange) {
    // Rules for the same path take effect in the order written, each used up by one request, so
    // the fourth call is answered normally.
    SetFaults("charge/mall:reset*1\ncharge/mall:garbage*1\ncharge/mall:truncate*1");
    auto reset = Mall();
    EXPECT_FALSE(reset);
    auto garbage = Mall();
    ASSERT_TRUE(garbage);
    EXPECT_TRUE(Json(garbage).is_discarded());
    auto truncated = Mall();
    EXPECT_FALSE(truncated) << "a body cut short of its length is no answer";
    EXPECT_EQ(Json(Mall())["code"], 0);
}

TEST_F(FaultTest, HugeBodiesComeSizedOrChunked) {
    SetFaults("charge/mall:huge=3000000*1\ncharge/mall:chunked-huge=2500000*1");
    auto sized = Mall();
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->body.size(), 3000000u);
    EXPECT_EQ(sized->get_header_value("Content-Length"), "3000000");
    auto chunked = Mall();
    ASSERT_TRUE(chunked);
    EXPECT_EQ(chunked->body.size(), 2500000u);
    // A chunked body carries no announced length, so the client learns its size only by reading to
    // the last chunk.
    EXPECT_FALSE(chunked->has_header("Content-Length"));
    EXPECT_EQ(chunked->get_header_value("Transfer-Encoding"), "chunked");
}

TEST_F(FaultTest, DelayedAndHungAnswers) {
    SetFaults("charge/mall:delay=300*1\ncharge/channel:hang");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Json(Mall())["code"], 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    // Set only now, because a read timeout of 300 ms would also cut off the delayed answer above.
    // It makes the client give up on the hung request after 0.3 seconds.
    client_->set_read_timeout(0, 300000);
    EXPECT_FALSE(Backend("charge/channel", {}));
    // The hung handler must not hold up the server's stop.
    const auto stopping = std::chrono::steady_clock::now();
    server_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(3));
}

TEST_F(FaultTest, FaultsFromTheCommandLineForm) {
    Start({"client/orders/query:status=500*1"});
    const auto launch = Json(PayCenterPost("payments/paypal", PayCenterParams(PaypalOrder("cli"))));
    const std::string orderNo = launch["data"]["order_no"];
    // PayCenterGet gives the raw result, needed here for the HTTP status. This request spends the
    // single 500, so the Query after it succeeds.
    EXPECT_EQ(PayCenterGet("client/orders/query", PayCenterParams({{"order_no", orderNo}}))->status,
              500);
    EXPECT_EQ(Query(orderNo)["status"], 1);
    EXPECT_THROW(Start({"client/orders/query:bad"}), std::runtime_error);
}

TEST_F(FaultTest, ARetryAfterAResetGetsTheAnswerOfTheFirstAttempt) {
    SetFaults("payments/paypal:reset*1");
    const std::string nonce = NextNonce();
    EXPECT_FALSE(PayCenterPost("payments/paypal", PayCenterParams(PaypalOrder("r1"), nonce)));
    // The later clock gives the retry a new timestamp under the same nonce; it must still count as
    // the same request and not as a replay.
    now_->store(now_->load() + 1);
    const auto retry =
        Json(PayCenterPost("payments/paypal", PayCenterParams(PaypalOrder("r1"), nonce)));
    EXPECT_EQ(retry["status"], 1);
    EXPECT_EQ(server_->Orders().All().size(), 1u);
}

}  // namespace
}  // namespace sandbox_test
