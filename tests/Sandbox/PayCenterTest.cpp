#include <fstream>
#include <sstream>

#include "Engine/Crypto/Aes.h"
#include "SandboxFixture.h"

namespace sandbox_test {
namespace {

class PayCenterTest : public SandboxTest {
  protected:
    // No nonce is passed on, and repeated launches are not taken for replays of each other; a test
    // that needs the same nonce twice must call PayCenterPost itself.
    nlohmann::json Launch(const std::string& api, const Pairs& order) {
        return Json(PayCenterPost(api, PayCenterParams(order)));
    }
};

TEST_F(PayCenterTest, PaypalAndCashAppLaunchACheckoutPage) {
    for (const char* api : {"payments/paypal", "payments/citcon_cashapp"}) {
        // The path is part of the order id, so the second channel does not get back the order of
        // the first.
        const auto reply = Launch(api, PaypalOrder(std::string("app-") + api));
        ASSERT_EQ(reply["status"], 1) << reply.dump();
        const auto& data = reply["data"];
        EXPECT_EQ(data["step"], "webview");
        EXPECT_EQ(data["app_order_id"], std::string("app-") + api);
        const std::string orderNo = data["order_no"];
        EXPECT_EQ(data["url"], server_->BaseUrl() + "/checkout/" + orderNo);
        EXPECT_EQ(data["monitor"]["sub_string"][0], "/checkout/done");
        const auto query = Query(orderNo);
        EXPECT_EQ(query["status"], 1);
        EXPECT_EQ(query["data"]["status"], 1);
        // The amount comes back as text with two decimals, not as a number.
        EXPECT_EQ(query["data"]["amount"], "5.00");
        EXPECT_EQ(query["data"]["currency"], "USD");
    }
}

TEST_F(PayCenterTest, RefusesAForeignAppKeyABadSignatureAndAStaleTimestamp) {
    struct Case {
        const char* what;
        // Applied before PayCenterPost signs, so the signature fits the changed values and only
        // the changed field can cause the refusal.
        std::function<Pairs(Pairs)> change;
        int errorCode;
    };
    const std::vector<Case> cases = {
        {"foreign app key",
         [](Pairs p) {
             // Relies on the order in which PayCenterParams builds its list: the app key is second
             // and the timestamp last. Changing that order would make these cases alter the wrong
             // field.
             p[1].second = "someone-else";
             return p;
         },
         4002},
        {"stale timestamp",
         [](Pairs p) {
             p.back().second = std::to_string(std::stoll(p.back().second) - 301);
             return p;
         },
         4003},
        {"timestamp from the future",
         [](Pairs p) {
             p.back().second = std::to_string(std::stoll(p.back().second) + 301);
             return p;
         },
         4003},
    };
    for (const auto& c : cases) {
        const auto reply =
            Json(PayCenterPost("payments/paypal", c.change(PayCenterParams(PaypalOrder(c.what)))));
        EXPECT_EQ(reply["status"], 0) << c.what;
        EXPECT_EQ(reply["error"]["error_code"], c.errorCode) << c.what << reply.dump();
    }
    // Signed with another secret.
    Pairs params = PayCenterParams(PaypalOrder("bad-signature"));
    // Posted directly, because PayCenterPost would sign with the right secret. The arguments are
    // evaluated first, so the signature does not cover itself.
    params.emplace_back("signature", SignPayCenter(params, "another-secret-0123456789abcdef"));
    const auto reply = Json(client_->Post("/api/v1/payments/paypal", FormBody(params),
                                          "application/x-www-form-urlencoded"));
    EXPECT_EQ(reply["error"]["error_code"], 4001);
    EXPECT_TRUE(server_->Orders().All().empty());
}

TEST_F(PayCenterTest, AnAppKeyOrSignatureWithTrailingCharactersIsRefused) {
    for (const char* tail : {"x", " ", "\t"}) {
        Pairs params = PayCenterParams(PaypalOrder(std::string("tail-") + tail));
        params[1].second += tail;  // signed as sent, so only the key itself can be refused
        const auto reply = Json(PayCenterPost("payments/paypal", params));
        EXPECT_EQ(reply["error"]["error_code"], 4002) << reply.dump();
    }
    // Signed by hand, apart from any code of this project:
    // printf '%s'
    // 'YXBwX2tleQ==dGVzdC1hcHAta2V5&YXBwX3VzZXJfaWQ=MTIzNDU=&bm9uY2U=Zml4dHVyZS1ub25jZS0wMQ==&b3JkZXJfbm8=UEMx&dGltZXN0YW1wMTc2NzIyNTYwMA==&0123456789abcdef0123456789abcdef'
    //     | openssl dgst -md5 -r
    const std::string signature = "9c5843c8843e5b9a67b1ef1a1dece42f";
    const std::string query =
        "&app_key=test-app-key&app_user_id=12345&nonce=fixture-nonce-01&order_no=PC1"
        "&timestamp=1767225600";
    struct Case {
        std::string signature;
        int errorCode;
    };
    for (const Case& c : std::vector<Case>{{signature + "0", 4001},
                                           {signature + signature, 4001},
                                           {signature.substr(0, 31), 4001},
                                           {signature, 4040}}) {
        const auto reply =
            Json(client_->Get("/api/v1/client/orders/query?signature=" + c.signature + query));
        EXPECT_EQ(reply["error"]["error_code"], c.errorCode) << c.signature << reply.dump();
    }
    EXPECT_TRUE(server_->Orders().All().empty());
}

TEST_F(PayCenterTest, ARequestWithoutANonceIsRefused) {
    Pairs params = PayCenterParams(PaypalOrder("no-nonce"));
    params.erase(params.begin());  // "nonce"
    const auto reply = Json(PayCenterPost("payments/paypal", params));
    EXPECT_EQ(reply["status"], 0) << reply.dump();
    EXPECT_EQ(reply["error"]["error_code"], 4004);
    EXPECT_TRUE(server_->Orders().All().empty());
}

TEST_F(PayCenterTest, ANonceIsRememberedForAsLongAsItsRequestCouldStillPass) {
    const std::string nonce = NextNonce();
    const Pairs first = PayCenterParams(PaypalOrder("remembered-1"), nonce);
    ASSERT_EQ(Json(PayCenterPost("payments/paypal", first))["status"], 1);
    // Later than a minute, still inside the timestamp window of the first request: another
    // request with the nonce is a replay, and the same request sent again gets its first answer.
    now_->store(now_->load() + 250);
    const auto replay =
        Json(PayCenterPost("payments/paypal", PayCenterParams(PaypalOrder("remembered-2"), nonce)));
    EXPECT_EQ(replay["error"]["error_code"], 4004) << replay.dump();
    const auto again = Json(PayCenterPost("payments/paypal", first));
    EXPECT_EQ(again["status"], 1) << again.dump();
    EXPECT_EQ(server_->Orders().All().size(), 1u);
}

TEST_F(PayCenterTest, RetryOfANonceGetsTheFirstAnswerAndAnotherRequestIsAReplay) {
    const std::string nonce = NextNonce();
    const auto first =
        Json(PayCenterPost("payments/paypal", PayCenterParams(PaypalOrder("retry-1"), nonce)));
    ASSERT_EQ(first["status"], 1);
    // A retry: same nonce and content, a later timestamp and so another signature.
    now_->store(now_->load() + 4);
    const auto retry =
        Json(PayCenterPost("payments/paypal", PayCenterParams(PaypalOrder("retry-1"), nonce)));
    // The whole reply must be equal, order number included, so the retry was answered with the
    // stored result and not by a new launch.
    EXPECT_EQ(retry, first);
    // The nonce is the same but the order id differs, so this is another request under a used
    // nonce and must fail with 4004.
    const auto replay =
        Json(PayCenterPost("payments/paypal", PayCenterParams(PaypalOrder("retry-2"), nonce)));
    EXPECT_EQ(replay["status"], 0);
    EXPECT_EQ(replay["error"]["error_code"], 4004);
    EXPECT_EQ(server_->Orders().All().size(), 1u);
}

TEST_F(PayCenterTest, AnAppOrderIdSeenBeforeReturnsTheSameOrder) {
    const auto first = Launch("payments/paypal", PaypalOrder("same-id"));
    // The amount differs on purpose: the known id wins, the order stays at 5, and the 10 asked for
    // here is ignored. The card launch below shows that this holds across channels too.
    const auto second = Launch("payments/paypal", PaypalOrder("same-id", "10"));
    ASSERT_EQ(first["status"], 1);
    EXPECT_EQ(second["data"]["order_no"], first["data"]["order_no"]);
    const auto card = Launch("payments/credit_card", CardOrder("same-id", "4242424242424242"));
    EXPECT_EQ(card["data"]["order_no"], first["data"]["order_no"]);
    ASSERT_EQ(server_->Orders().All().size(), 1u);
    EXPECT_DOUBLE_EQ(server_->Orders().All()[0].amount, 5.0);
}

TEST_F(PayCenterTest, OrderParametersAreChecked) {
    struct Case {
        const char* key;
        const char* value;
    };
    // "nan" deserves its own case: number parsers such as strtod accept it, and as every ordering
    // comparison with it is false, a plain test for zero or less would let it through.
    for (const Case c : std::vector<Case>{{"currency", "EUR"},
                                          {"currency", ""},
                                          {"amount", "0"},
                                          {"amount", "-5"},
                                          {"amount", "five"},
                                          {"amount", "nan"},
                                          {"app_order_id", ""}}) {
        // Each case gets its own order id, because a known id returns its existing order whatever
        // the other fields say.
        Pairs order = PaypalOrder(std::string("check-") + c.key + c.value);
        for (auto& [k, v] : order)
            if (k == c.key)
                v = c.value;
        const auto reply = Launch("payments/paypal", order);
        EXPECT_EQ(reply["status"], 0) << c.key << "=" << c.value;
        EXPECT_EQ(reply["error"]["error_code"], 4005) << c.key << "=" << c.value;
    }
    Pairs withPack = PaypalOrder("check-pack");
    // Pack ids run from 1 to 7, so 9 is refused. The same order id then works with pack 7, which
    // shows that the refused attempt did not use it up.
    withPack.emplace_back("charge_id", "9");
    EXPECT_EQ(Launch("payments/paypal", withPack)["status"], 0);
    EXPECT_TRUE(server_->Orders().All().empty());
    withPack.back().second = "7";
    EXPECT_EQ(Launch("payments/paypal", withPack)["status"], 1);
}

TEST_F(PayCenterTest, QueryOfAnUnknownOrderFails) {
    const auto reply = Query("PC999");
    EXPECT_EQ(reply["status"], 0);
    EXPECT_EQ(reply["error"]["error_code"], 4040);
    EXPECT_FALSE(reply.contains("data"));
}

TEST_F(PayCenterTest, TestCardsDecideTheOutcome) {
    struct Case {
        const char* number;
        int status;
        const char* step;
        int state;
    };
    // state is what a later query reports: 3 for paid, 2 for declined, 1 for still waiting on the
    // user. The first number is written with spaces, which must be accepted.
    const std::vector<Case> cases = {
        {"4242 4242 4242 4242", 1, "complete", 3}, {"4000000000000002", 0, "declined", 2},
        {"4000002760003184", 1, "webview", 1},     {"4000000000003063", 1, "browser", 1},
        {"4000000000000077", 1, "wait_form", 1},   {"5555555555554444", 1, "webview", 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto reply =
            Launch("payments/credit_card", CardOrder("card-" + std::to_string(++n), c.number));
        // A declined card gives status 0 but still has data with a step and an order_no, unlike
        // the refusals that create no order.
        EXPECT_EQ(reply["status"], c.status) << c.number << reply.dump();
        EXPECT_EQ(reply["data"]["step"], c.step) << c.number;
        const std::string orderNo = reply["data"]["order_no"];
        EXPECT_EQ(Query(orderNo)["data"]["status"], c.state) << c.number;
    }
}

TEST_F(PayCenterTest, ACardExpiringThisMonthIsChargedOneFromLastMonthIsNot) {
    // The clock stands at 2026-01-01 00:00 UTC.
    struct Case {
        const char* month;
        const char* year;
        int status;
    };
    for (const Case c : std::vector<Case>{{"1", "2026", 1}, {"12", "2025", 0}}) {
        Pairs order =
            CardOrder(std::string("expiry-") + c.month + "-" + c.year, "4242424242424242");
        for (auto& [k, v] : order) {
            if (k == "month")
                v = c.month;
            if (k == "year")
                v = c.year;
        }
        const auto reply = Launch("payments/credit_card", order);
        EXPECT_EQ(reply["status"], c.status) << c.month << "/" << c.year << reply.dump();
    }
    EXPECT_EQ(server_->Orders().All().size(), 1u);
}

TEST_F(PayCenterTest, BadCardDataIsRefusedWithoutAnOrder) {
    struct Case {
        const char* key;
        const char* value;
    };
    // The first number differs from a valid one only in its last digit, which breaks the Luhn
    // checksum: the digits sum to 79 where a multiple of 10 is needed. The others are a number and
    // a CVC that are too short, a CVC with a letter, and a month and a year that are refused.
    for (const Case c : std::vector<Case>{{"card_number", "4242424242424241"},
                                          {"card_number", "42"},
                                          {"cvc", "12"},
                                          {"cvc", "12a"},
                                          {"month", "13"},
                                          {"year", "2025"}}) {
        Pairs order = CardOrder(std::string("bad-") + c.key + c.value, "4242424242424242");
        for (auto& [k, v] : order)
            if (k == c.key)
                v = c.value;
        const auto reply = Launch("payments/credit_card", order);
        EXPECT_EQ(reply["status"], 0) << c.key << "=" << c.value;
        EXPECT_EQ(reply["error"]["error_code"], 4021) << c.key << "=" << c.value;
    }
    EXPECT_TRUE(server_->Orders().All().empty());
}

TEST_F(PayCenterTest, CardNumberAndCvcAreNeverKeptOrServedBack) {
    // Must exist before the launch, or the lines logged while the card is handled would be missed.
    engine::Log::Capture log;
    const auto reply = Launch("payments/credit_card", CardOrder("secret-card", "4000002760003184"));
    const std::string orderNo = reply["data"]["order_no"];
    // And a retry, which is answered from what the sandbox kept of the first attempt.
    Launch("payments/credit_card", CardOrder("secret-card", "4000002760003184"));
    // Both pages are fetched while the server still runs; the files can be read only after it has
    // been destroyed below.
    const std::string orders = client_->Get("/_sandbox/orders")->body;
    const std::string page = client_->Get("/checkout/" + orderNo + "/3ds")->body;
    server_.reset();  // everything on disk
    std::string files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files += std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string logged;
    for (const auto& line : log.Lines())
        logged += line.text + "\n";
    // Random ids and ciphertext may hold any digits, so the CVC is looked for by its name there.
    for (const std::string& where : {reply.dump(), orders, page, files, logged}) {
        EXPECT_EQ(where.find("4000002760003184"), std::string::npos);
        EXPECT_EQ(where.find("cvc"), std::string::npos);
    }
    for (const std::string& where : {orders, page})
        EXPECT_EQ(where.find("737"), std::string::npos);
    // The last four digits may be shown. Finding them also proves that the searches above ran over
    // real content and not over empty replies.
    EXPECT_NE(orders.find("\"card_last4\":\"3184\""), std::string::npos) << orders;
    EXPECT_NE(page.find("3184"), std::string::npos);
}

TEST_F(PayCenterTest, SecureCheckHelperDeciphersToAScriptDefiningAll) {
    const auto reply = Launch("payments/credit_card", CardOrder("helper", "4000002760003184"));
    const auto& helpers = reply["data"]["helpers"];
    ASSERT_EQ(helpers.size(), 1u);
    const std::string marker = helpers[0]["sub_string"];
    // The marker ties the helper to its page: it has to occur in the URL that the launch returned.
    EXPECT_NE(std::string(reply["data"]["url"]).find(marker), std::string::npos);
    const std::string content = helpers[0]["content"];
    const size_t hash = content.find('#');
    // The content is a 16-character IV, one '#', and the enciphered script in Base64, which
    // therefore starts at index 17.
    ASSERT_EQ(hash, 16u);
    ASSERT_EQ(content.find('#', hash + 1), std::string::npos);
    const std::string iv = content.substr(0, 16);
    // Two layers of Base64 are involved: one around the ciphertext, and another around the script
    // inside it. The key is the app secret, not the message key used for game backend envelopes.
    const std::string base64Script = engine::Aes::Decrypt(
        {.key = keys_.appSecret, .iv = iv}, engine::Base64::DecodeOrThrow(content.substr(17)));
    const std::string script = engine::Base64::DecodeOrThrow(base64Script);
    EXPECT_NE(script.find("function all()"), std::string::npos) << script;
    EXPECT_NE(script.find("confirm"), std::string::npos);
}

TEST_F(PayCenterTest, OtherCataloguePathsAnswer) {
    const auto merchant =
        Json(PayCenterPost("pay/merchant", PayCenterParams({{"group", "g1"}, {"version", "1"}})));
    EXPECT_EQ(merchant["status"], 1);
    EXPECT_EQ(merchant["data"]["group"], "g1");
    const auto apple = Launch("payments/apple_pay", PaypalOrder("apple"));
    EXPECT_EQ(apple["status"], 1);
    // Apple Pay has no checkout step here, so its order is already paid when first queried.
    EXPECT_EQ(Query(apple["data"]["order_no"])["data"]["status"], 3);
    // An unknown path is refused in the JSON reply, even though the request is signed correctly.
    EXPECT_EQ(Json(PayCenterPost("payments/unknown", PayCenterParams({})))["status"], 0);
}

}  // namespace
}  // namespace sandbox_test
