#include "Engine/Crypto/Aes.h"
#include "Engine/Crypto/Zlib.h"
#include "SandboxFixture.h"

namespace sandbox_test {
namespace {

// Adds nothing to the fixture; it names the test group and serves as the base of
// EncryptedBodyTest.
class GameBackendTest : public SandboxTest {};

TEST_F(GameBackendTest, MallListsTheSevenPacksWithTheirCoinsAndPrices) {
    const auto reply = Json(Backend("charge/mall", {}));
    ASSERT_EQ(reply["code"], 0) << reply.dump();
    const auto& list = reply["data"]["list"];
    ASSERT_EQ(list.size(), 7u);
    // Both tables are indexed by pack id minus one. Each unit of price buys 100 coins, so pack 3
    // at index 2 gives 2000 coins for 20.
    const int coins[] = {500, 1000, 2000, 5000, 10000, 20000, 50000};
    const double prices[] = {5, 10, 20, 50, 100, 200, 500};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(list[i]["id"], i + 1);
        // The key is spelled this way in the reply itself, so correcting it here alone would break
        // the lookup.
        EXPECT_EQ(list[i]["posision"], coins[i]);
        EXPECT_EQ(list[i]["extra_items"]["2"], coins[i]);
        EXPECT_DOUBLE_EQ(list[i]["amount"].get<double>(), prices[i]);
    }
}

TEST_F(GameBackendTest, ChannelListNamesTheThreeChannels) {
    const auto reply = Json(Backend("charge/channel", {}));
    ASSERT_EQ(reply["code"], 0);
    std::vector<std::string> names;
    for (const auto& channel : reply["data"])
        names.push_back(channel["name"]);
    // Comparing whole vectors checks the order of the channels as well as their names.
    EXPECT_EQ(names, (std::vector<std::string>{"paypal", "cash_app", "credit_card"}));
}

TEST_F(GameBackendTest, RefusesWhatIsNotSignedRight) {
    struct Case {
        const char* what;
        // Receives the unsigned parameters and returns the list to send, so each case decides how,
        // and whether, it is signed.
        std::function<Pairs(Pairs)> tamper;
        int code;
    };
    const std::string ts = std::to_string(Now());
    const std::vector<Case> cases = {
        {"signed with another key",
         [](Pairs p) {
             // The signature is computed before emplace_back adds it, so it covers only the
             // parameters that came before.
             p.emplace_back("signature", SignBackend(p, "another-key"));
             return p;
         },
         1099},
        {"without signature", [](Pairs p) { return p; }, 1099},
        {"a parameter changed after signing",
         [this](Pairs p) {
             p.emplace_back("signature", SignBackend(p, keys_.authKey));
             // p[0] is the name. The new value is itself a valid channel, so the refusal can come
             // only from the signature, which was made for paypal.
             p[0].second = "cash_app";
             return p;
         },
         1099},
        {"signature in upper case",
         [this](Pairs p) {
             std::string s = SignBackend(p, keys_.authKey);
             // The characters stay the same apart from their case, which shows that the comparison
             // is case-sensitive.
             for (auto& c : s)
                 c = static_cast<char>(std::toupper(c));
             p.emplace_back("signature", s);
             return p;
         },
         1099},
    };
    for (const auto& c : cases) {
        Pairs params = {{"name", "paypal"}, {"charge_id", "1"}, {"timestamp", ts}};
        // Posted directly, since Backend would add a proper signature of its own.
        auto result = client_->Post("/api/charge/create/", FormBody(c.tamper(params)),
                                    "application/x-www-form-urlencoded");
        EXPECT_EQ(Json(result)["code"], c.code) << c.what;
    }
    EXPECT_TRUE(server_->Orders().All().empty());
}

TEST_F(GameBackendTest, TimestampMayBeAtMostFiveMinutesAway) {
    // The limit is inclusive on both sides: 300 seconds early or late passes, 301 does not.
    for (auto [offset, accepted] : std::vector<std::pair<long long, bool>>{
             {0, true}, {300, true}, {-300, true}, {301, false}, {-301, false}}) {
        Pairs params = {{"timestamp", std::to_string(Now() + offset)}};
        const auto reply = Json(Backend("charge/mall", params, false));
        EXPECT_EQ(reply["code"] == 0, accepted) << offset << " " << reply.dump();
    }
}

TEST_F(GameBackendTest, CreateOpensACheckoutWhoseCommitReportsThePayment) {
    // charge_id goes out as text and comes back as the number 3.
    const auto created = Json(Backend("charge/create/", {{"name", "paypal"}, {"charge_id", "3"}}));
    ASSERT_EQ(created["code"], 0) << created.dump();
    const auto& data = created["data"];
    EXPECT_EQ(data["step"], "webview");
    EXPECT_EQ(data["charge_id"], 3);
    const std::string id = data["order_id"];
    // The channel key, "_" and digits.
    EXPECT_TRUE(id.starts_with("paypal_") && id.size() > 7 &&
                id.find_first_not_of("0123456789", 7) == std::string::npos)
        << id;
    EXPECT_EQ(data["url"], server_->BaseUrl() + "/checkout/" + id);
    ASSERT_EQ(data["monitor"]["sub_string"].size(), 1u);
    // The marker is the piece of URL by which a client sees that the checkout has ended. It must
    // be missing from the start page and present in the redirect that follows payment.
    const std::string marker = data["monitor"]["sub_string"][0];
    EXPECT_EQ(std::string(data["url"]).find(marker), std::string::npos)
        << "the checkout page itself must not look ended";

    // Asked before the pay button is pressed, commit succeeds but reports the order as open with
    // status 1; after the press the same call reports 3.
    auto commit = Json(Backend("charge/webview/commit", {{"order_id", id}}));
    ASSERT_EQ(commit["code"], 0);
    EXPECT_EQ(commit["data"]["status"], 1);

    auto pressed =
        client_->Post("/checkout/" + id + "/pay", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pressed->status, 303);
    EXPECT_NE(pressed->get_header_value("Location").find(marker), std::string::npos);

    commit = Json(Backend("charge/webview/commit", {{"order_id", id}}));
    EXPECT_EQ(commit["data"]["status"], 3);
    EXPECT_EQ(commit["data"]["order_id"], id);
    // The amount comes from the pack and not from the request: pack 3 costs 20 in the mall list.
    EXPECT_DOUBLE_EQ(commit["data"]["charge_amount"]["money"].get<double>(), 20.0);
}

TEST_F(GameBackendTest, AnUnpaidCommitCreditsNoCoins) {
    const auto created = Json(Backend("charge/create/", {{"name", "paypal"}, {"charge_id", "3"}}));
    const std::string id = created["data"]["order_id"];
    const auto unpaid = Json(Backend("charge/webview/commit", {{"order_id", id}}));
    ASSERT_EQ(unpaid["code"], 0) << unpaid.dump();
    EXPECT_EQ(unpaid["data"]["step"], "webview");
    EXPECT_EQ(unpaid["data"]["balance"]["chips"], 0);
    EXPECT_EQ(unpaid["data"]["error"], "the order is not paid");
    client_->Post("/checkout/" + id + "/pay", "", "application/x-www-form-urlencoded");
    const auto paid = Json(Backend("charge/webview/commit", {{"order_id", id}}));
    EXPECT_EQ(paid["data"]["step"], "complete");
    EXPECT_EQ(paid["data"]["balance"]["chips"], 2000);
    EXPECT_EQ(paid["data"]["error"], "");
}

TEST_F(GameBackendTest, OnlyGzCompressOneAsksForACompressedReply) {
    for (const char* value : {"0", "2", "true", "11", ""}) {
        const auto result = Backend("charge/channel", {{"gz_compress", value}});
        ASSERT_TRUE(result) << value;
        const auto reply = nlohmann::json::parse(result->body, nullptr, false);
        ASSERT_FALSE(reply.is_discarded()) << value << ": " << result->body.substr(0, 60);
        EXPECT_EQ(reply["code"], 0) << value;
    }
    const auto compressed = Backend("charge/channel", {{"gz_compress", "1"}});
    EXPECT_TRUE(nlohmann::json::parse(compressed->body, nullptr, false).is_discarded());
}

TEST_F(GameBackendTest, CreateRefusesUnknownPacksAndChannels) {
    // 0 and 8 lie just outside the valid ids 1 to 7, x is not a number, and the last case pairs a
    // valid pack with an unknown channel.
    for (const Pairs& params : std::vector<Pairs>{{{"name", "paypal"}, {"charge_id", "8"}},
                                                  {{"name", "paypal"}, {"charge_id", "0"}},
                                                  {{"name", "paypal"}, {"charge_id", "x"}},
                                                  {{"name", "bitcoin"}, {"charge_id", "1"}}}) {
        const auto reply = Json(Backend("charge/create/", params));
        EXPECT_EQ(reply["code"], 20001) << params[0].second << " " << params[1].second;
    }
    EXPECT_TRUE(server_->Orders().All().empty());
    EXPECT_EQ(Json(Backend("charge/webview/commit", {{"order_id", "paypal_1"}}))["code"], 20001);
}

TEST_F(GameBackendTest, QueryIsReadAsSentWithOnlyAmpersandsEscaped) {
    // A query carries "&" as "%26" and nothing else escaped; picture values are signed escaped.
    Pairs params = {
        {"kyc_level", "a+b&c"}, {"picture_url", "u&v"}, {"timestamp", std::to_string(Now())}};
    // The same ampersand is signed in two forms: raw in kyc_level, but as %26 in picture_url.
    // Signing both the same way would make the signature fail.
    Pairs signedAs = {{"kyc_level", "a+b&c"}, {"picture_url", "u%26v"}, params[2]};
    std::string query = "signature=" + SignBackend(signedAs, keys_.authKey) +
                        "&kyc_level=a+b%26c&picture_url=u%26v&timestamp=" + params[2].second;
    // The plus sign must come back as a plus; decoding the query like a form would turn it into a
    // space and give "a b&c".
    const auto reply = Json(client_->Get("/api/kyc/status?" + query));
    EXPECT_EQ(reply["code"], 0) << reply.dump();
    EXPECT_EQ(reply["data"]["kyc_level"], "a+b&c");
}

TEST_F(GameBackendTest, EveryCataloguePathAnswers) {
    // Every path gets the same two parameters, and those with no use for them must still answer
    // with code 0.
    for (const char* api :
         {"charge/channel", "charge/mall", "charge/create/credit_card", "charge/recommend/channel",
          "charge/form/commit", "payment/user/channel", "kyc/token", "kyc/submit", "kyc/info",
          "kyc/reward", "kyc/status"}) {
        const auto reply = Json(Backend(api, {{"kyc_level", "L1"}, {"kyc_type", "1"}}));
        EXPECT_EQ(reply["code"], 0) << api << " " << reply.dump();
    }
    const auto order = Json(Backend("payment/order", {{"name", "paypal"},
                                                      {"charge_id", "2"},
                                                      {"use_channel_recommend", "0"},
                                                      {"session_id", "s"}}));
    ASSERT_EQ(order["code"], 0);
    EXPECT_EQ(order["data"]["charge_id"], 2);
    EXPECT_EQ(order["data"]["currency"], "USD");
    // The pay center makes the order this id names; until then the backend knows none.
    const std::string appOrderId = order["data"]["app_order_id"];
    EXPECT_EQ(Json(Backend("payment/query", {{"app_order_id", appOrderId}}))["code"], 20001);
    // The amount of 10 is the price of pack 2, the one ordered above. Passing appOrderId is what
    // ties the pay center's order to the backend's.
    PayCenterPost("payments/paypal", PayCenterParams(PaypalOrder(appOrderId, "10")));
    const auto query = Json(Backend("payment/query", {{"app_order_id", appOrderId}}));
    EXPECT_EQ(query["code"], 0);
    EXPECT_EQ(query["data"]["status"], 1);
    EXPECT_EQ(Json(Backend("rank/unknown", {}))["code"], 20001);
}

// Builds requests with two layers of signature: PlainBody signs the parameters inside, Envelope
// signs the enciphered result outside. Each takes its own key, so a test can spoil one layer and
// leave the other intact.
class EncryptedBodyTest : public GameBackendTest {
  protected:
    // The envelope built from the wire rules: the plain JSON body enciphered with a random IV,
    // compressed, and signed together with the timestamp.
    std::string Envelope(const std::string& plain, const std::string& authKey,
                         const std::string& iv = "0123456789abcdef") {
        // The IV is placed in front of the ciphertext so that the server can take it from there.
        // It must be 16 bytes, one AES block, like the default.
        const std::string cipher =
            iv + engine::Aes::Encrypt({.key = keys_.messageEncryptKey, .iv = iv}, plain);
        // The steps must be undone in reverse by the receiver: Base64, then decompression, then
        // Base64 again, and only then decryption.
        const std::string encrypted =
            engine::Base64::Encode(engine::Zlib::Compress(engine::Base64::Encode(cipher)));
        // The signature covers the timestamp as decimal text while the JSON carries it as a
        // number; both must show the same value.
        const std::string ts = std::to_string(Now());
        return nlohmann::ordered_json{
            {"encrypted", encrypted},
            {"timestamp", Now()},
            {"signature",
             engine::Digest::Sha1Hex("encrypted=" + encrypted + "&timestamp=" + ts + authKey)}}
            .dump();
    }
    std::string PlainBody(const std::string& authKey) {
        Pairs p = {{"name", "cash_app"}, {"charge_id", "1"}, {"timestamp", std::to_string(Now())}};
        nlohmann::ordered_json body;
        for (const auto& [k, v] : p)
            body[k] = v;
        // Added after signing, so the inner signature does not cover itself.
        body["signature"] = SignBackend(p, authKey);
        return body.dump();
    }
};

TEST_F(EncryptedBodyTest, OpensTheEnvelopeAndChecksBothSignatures) {
    auto post = [&](const std::string& body) {
        return Json(client_->Post("/api/charge/create/", body, "application/json"));
    };
    const auto good = post(Envelope(PlainBody(keys_.authKey), keys_.authKey));
    ASSERT_EQ(good["code"], 0) << good.dump();
    EXPECT_EQ(good["data"]["step"], "webview");
    // First only the outer signature is wrong, then only the inner one; both must be refused, so
    // neither check can stand in for the other.
    EXPECT_EQ(post(Envelope(PlainBody(keys_.authKey), "wrong"))["code"], 1099);
    EXPECT_EQ(post(Envelope(PlainBody("wrong"), keys_.authKey))["code"], 1099);
    EXPECT_EQ(post(R"({"encrypted":"bm90IHpsaWI=","timestamp":1,"signature":"x"})")["code"], 1099);
    // A body that is not JSON gets 20001, since it never comes as far as a signature check.
    EXPECT_EQ(post("{not json")["code"], 20001);
    // Only the first request was accepted, so the refused ones left no order.
    EXPECT_EQ(server_->Orders().All().size(), 1u);
}

TEST_F(GameBackendTest, CompressedRepliesComeAsBase64OfAZlibStream) {
    const auto result = Backend("charge/channel", {{"gz_compress", "1"}});
    ASSERT_TRUE(result);
    // The Base64 alphabet has no brace, so finding one would mean that the reply came as plain
    // JSON.
    EXPECT_EQ(result->body.find('{'), std::string::npos);
    const auto text = engine::Zlib::Decompress(engine::Base64::DecodeOrThrow(result->body));
    EXPECT_EQ(nlohmann::json::parse(text)["code"], 0);
}

}  // namespace
}  // namespace sandbox_test
