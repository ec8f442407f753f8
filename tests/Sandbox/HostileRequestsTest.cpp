#include <sqlite3.h>

#include <thread>

#include "Sandbox/Wire.h"
#include "SandboxFixture.h"

namespace sandbox_test {
namespace {

class HostileRequestsTest : public SandboxTest {};

TEST(Utf8Test, TellsWellFormedTextFromEveryKindOfIllFormedSequence) {
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"ASCII", "paypal-1", true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"the last code point", "\xF4\x8F\xBF\xBF", true},
        {"a stray continuation byte", "a\x80", false},
        {"a lone lead byte", "\xFF", false},
        {"cut short", "\xE2\x82", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"an overlong three-byte form", "\xE0\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sandbox::IsUtf8(c.text), c.valid) << c.what;
        EXPECT_EQ(sandbox::ToValidUtf8(c.text) == c.text, c.valid) << c.what;
        EXPECT_TRUE(sandbox::IsUtf8(sandbox::ToValidUtf8(c.text))) << c.what;
    }
    EXPECT_EQ(sandbox::ToValidUtf8("id-\xFF!"), "id-\xEF\xBF\xBD!");
}

TEST_F(HostileRequestsTest, TextThatIsNotUtf8IsRefusedBeforeAnythingIsStored) {
    struct Case {
        const char* what;
        std::string key;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"app order id", "app_order_id", "id-\xFF"},
        {"first name", "first_name", "Ad\xC3\x28"},
        {"a name of a parameter", "x\xFE", "1"},
    };
    for (const auto& c : cases) {
        Pairs order = CardOrder(std::string("utf8-") + c.what, "4242424242424242");
        order.emplace_back(c.key, c.value);
        for (auto& [k, v] : order)
            if (k == c.key)
                v = c.value;
        const auto reply = Json(PayCenterPost("payments/credit_card", PayCenterParams(order)));
        EXPECT_EQ(reply["status"], 0) << c.what;
        EXPECT_EQ(reply["error"]["error_code"], 4005) << c.what;
        EXPECT_NE(reply.dump().find("is not UTF-8 text"), std::string::npos) << reply.dump();
    }
    const auto backend = Json(Backend("charge/create/paypal", {{"name", "pay\xC0\xAFpal"}}));
    EXPECT_EQ(backend["code"], 20001) << backend.dump();
    EXPECT_EQ(backend["error"], "name is not UTF-8 text");
    EXPECT_TRUE(server_->Orders().All().empty());
    const auto listed = client_->Get("/_sandbox/orders");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->status, 200);
}

TEST_F(HostileRequestsTest, ARowAlreadyStoredWithBadTextIsServedWithReplacementCharacters) {
    // As an older sandbox could store it, before such text was refused.
    sandbox::Order order;
    order.appOrderId = "old-\xFF";
    order.service = "paycenter";
    order.channel = "paypal\xC3";
    order.amount = 5;
    order.currency = "USD";
    const std::string orderNo = server_->Orders().Create(order, "PC").order.orderNo;
    Start();  // and across a restart
    const auto listed = client_->Get("/_sandbox/orders");
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->status, 200);
    const auto orders = Json(listed)["orders"];
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]["app_order_id"], "old-\xEF\xBF\xBD");
    EXPECT_EQ(orders[0]["channel"], "paypal\xEF\xBF\xBD");
    const auto query = Query(orderNo);
    EXPECT_EQ(query["status"], 1) << query.dump();
    EXPECT_EQ(query["data"]["app_order_id"], "old-\xEF\xBF\xBD");
    const auto page = client_->Get("/checkout/" + orderNo);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_TRUE(sandbox::IsUtf8(page->body));
    EXPECT_NE(page->body.find("paypal\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(HostileRequestsTest, NumbersWithTrailingJunkAreRefused) {
    for (const char* stamp : {"1767225600junk", "1767225600.5", " 1767225600"}) {
        Pairs pay = PayCenterParams(PaypalOrder(std::string("stamp-") + stamp));
        pay.back().second = stamp;
        const auto paid = Json(PayCenterPost("payments/paypal", pay));
        EXPECT_EQ(paid["error"]["error_code"], 4003) << stamp << paid.dump();
        const auto backend = Json(Backend("charge/mall", {{"timestamp", stamp}}, false));
        EXPECT_EQ(backend["code"], 20001) << stamp << backend.dump();
    }
    for (const char* pack : {"5.9", "5junk", "0x5"}) {
        Pairs order = PaypalOrder(std::string("pack-") + pack);
        order.emplace_back("charge_id", pack);
        const auto paid = Json(PayCenterPost("payments/paypal", PayCenterParams(order)));
        EXPECT_EQ(paid["error"]["error_code"], 4005) << pack << paid.dump();
        const auto created =
            Json(Backend("charge/create/paypal", {{"name", "paypal"}, {"charge_id", pack}}));
        EXPECT_EQ(created["code"], 20001) << pack << created.dump();
    }
    EXPECT_TRUE(server_->Orders().All().empty());
    // The plain forms still pass.
    Pairs order = PaypalOrder("pack-5");
    order.emplace_back("charge_id", "5");
    EXPECT_EQ(Json(PayCenterPost("payments/paypal", PayCenterParams(order)))["status"], 1);
}

TEST_F(HostileRequestsTest, AFailureInsideAServiceTellsTheCallerNothingOfItsCause) {
    // Another process holds the store's write lock past the sandbox's patience.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((folder_ / "orders.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    engine::Log::Capture log;
    const auto result = Backend("charge/create/paypal", {{"name", "paypal"}, {"charge_id", "1"}});
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 500);
    EXPECT_FALSE(result->has_header("EXCEPTION_WHAT"));
    for (const auto& [name, value] : result->headers)
        EXPECT_EQ(value.find("locked"), std::string::npos) << name;
    EXPECT_EQ(result->body.find("locked"), std::string::npos) << result->body;
    bool logged = false;
    for (const auto& line : log.Lines())
        logged |= line.text.find("locked") != std::string::npos;
    EXPECT_TRUE(logged) << "the cause is in the sandbox's own log";
}

TEST_F(HostileRequestsTest, ConcurrentLaunchesOfOneAppOrderIdAllGetTheOneOrder) {
    constexpr int kCallers = 16;
    for (const char* api : {"payments/paypal", "payments/credit_card"}) {
        const std::string appOrderId = std::string("race-") + api;
        const bool card = std::string(api) == "payments/credit_card";
        std::vector<std::string> bodies;
        for (int i = 0; i < kCallers; ++i) {
            Pairs params = PayCenterParams(card ? CardOrder(appOrderId, "4000000000000077")
                                                : PaypalOrder(appOrderId));
            params.emplace_back("signature", SignPayCenter(params, keys_.appSecret));
            bodies.push_back(FormBody(params));
        }
        std::vector<nlohmann::json> replies(kCallers);
        std::atomic<int> ready = 0;
        std::vector<std::thread> callers;
        for (int i = 0; i < kCallers; ++i)
            callers.emplace_back([&, i] {
                httplib::Client client(server_->BaseUrl());
                client.set_read_timeout(10, 0);
                ++ready;
                while (ready < kCallers)
                    std::this_thread::yield();
                replies[i] = Json(client.Post(std::string("/api/v1/") + api, bodies[i],
                                              "application/x-www-form-urlencoded"));
            });
        for (auto& caller : callers)
            caller.join();
        for (const auto& reply : replies) {
            ASSERT_EQ(reply["status"], 1) << api << " " << reply.dump();
            EXPECT_EQ(reply["data"], replies[0]["data"]) << api;
        }
    }
    EXPECT_EQ(server_->Orders().All().size(), 2u);
}

}  // namespace
}  // namespace sandbox_test
