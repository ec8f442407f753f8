/*
 * Pins down how pay-center requests collect, sign and encode their parameters, and how reply texts
 * turn into typed results, without sending anything. Requests take the app key, user id and build
 * code from the one FunctionDefine component as they are constructed, so the fixture fills it
 * first; the app secret and the clock are read later, at signing and building. Building a form, a
 * JSON body or a query stamps the time, signs, and leaves Params sorted by key, so checks on
 * insertion order have to run before the first build.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Crypto/CryptoError.h"
#include "Net/Api/ServerTimeTool.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/PayCenter/GetMerchantRequest.h"
#include "Net/PayCenter/LaunchCreditCardRequest.h"
#include "Net/PayCenter/LaunchPaypalRequest.h"
#include "Net/PayCenter/QueryOrderRequest.h"

namespace {

using Keys = std::vector<std::string>;

// The payment configuration alone, with known keys, a known user and a known clock.
class PayCenterRequestTest : public ::testing::Test {
  protected:
    // Runs before each test, so a test may change the secret or the clock freely. The component
    // has to exist before a request is made, because the constructors already put its values into
    // Params.
    void SetUp() override {
        engine::Log::SetEcho(false);
        config_ = engine_.CreateObject("FunctionDefine")->AddComponent<FunctionDefine>();
        config_->payCenterAppKey = "key-ABC";
        config_->payCenterAppSecret = kSecret;
        config_->buildCode = "42";
        config_->userId = 23456;
        SetClock(1767225600);
    }
    // Set ignores the value it already holds, and an earlier test may have left this one.
    static void SetClock(double seconds) {
        ServerTimeTool::Set(1);
        ServerTimeTool::Set(seconds);
    }
    // Gives the keys in their present order in Params: insertion order on a new request, key order
    // once it has been signed.
    static Keys KeysOf(const PayCenterRequest& request) {
        Keys keys;
        for (const auto& p : request.Params)
            keys.push_back(p.key);
        return keys;
    }
    // Returns the first match as the text used in forms and signatures. The marker for a missing
    // key differs from an empty value, so a parameter that is there but blank cannot pass for an
    // absent one.
    static std::string ValueOf(const PayCenterRequest& request, const std::string& key) {
        for (const auto& p : request.Params)
            if (p.key == key)
                return PayCenterValueText(p.value);
        return "<absent>";
    }

    // Exactly 32 characters, because the card helper tests use these bytes as an AES-256 key. The
    // ciphertexts in those tests were made with this key and have to be regenerated if it changes.
    static constexpr const char* kSecret = "0123456789abcdef0123456789abcdef";
    engine::Engine engine_;
    // Belongs to the object created in engine_; tests only write settings through it and do not
    // delete it.
    FunctionDefine* config_ = nullptr;
};

TEST_F(PayCenterRequestTest, EveryRequestStartsWithTheCommonThreeThenItsOwn) {
    const auto paypal = std::make_shared<LaunchPaypalRequest>(nullptr);
    // Nothing has been signed yet, so this is the order in which the constructor adds the
    // parameters. The timestamp is missing because it is added only when a request is built.
    EXPECT_EQ(KeysOf(*paypal), (Keys{"nonce", "app_key", "app_user_id"}));
    EXPECT_EQ(ValueOf(*paypal, "app_key"), "key-ABC");
    EXPECT_EQ(ValueOf(*paypal, "app_user_id"), "23456");
    const std::string nonce = ValueOf(*paypal, "nonce");
    ASSERT_EQ(nonce.size(), 16u);
    // Finding no character outside nonceChars means that all 16 come from the permitted set.
    EXPECT_EQ(nonce.find_first_not_of(PayCenterRequest::nonceChars), std::string::npos);
    // A second request draws its own nonce. With 16 random characters a chance match is too
    // unlikely to disturb the test.
    EXPECT_NE(ValueOf(LaunchPaypalRequest(nullptr), "nonce"), nonce);

    const GetMerchantRequest merchant("vip", nullptr);
    EXPECT_EQ(KeysOf(merchant), (Keys{"nonce", "app_key", "app_user_id", "group", "version"}));
    EXPECT_EQ(ValueOf(merchant, "group"), "vip");
    // The version is the configured buildCode, not an argument of the request.
    EXPECT_EQ(ValueOf(merchant, "version"), "42");

    const QueryOrderRequest query("PC-77", nullptr);
    EXPECT_EQ(KeysOf(query), (Keys{"nonce", "app_key", "app_user_id", "order_no"}));
    EXPECT_EQ(ValueOf(query, "order_no"), "PC-77");
}

TEST_F(PayCenterRequestTest, PathsAndKnobsOfTheCatalogue) {
    struct Case {
        std::shared_ptr<PayCenterRequest> request;
        std::string api;
        int repeat;
        float repeatSpace;
        int timeout;
    };
    // Only the order query departs from the common knobs: it waits 2 between tries instead of 1
    // and allows 60 for an exchange instead of 30.
    const Case cases[] = {
        {std::make_shared<LaunchPaypalRequest>(nullptr), "payments/paypal", 5, 1, 30},
        {std::make_shared<LaunchCreditCardRequest>(nullptr), "payments/credit_card", 5, 1, 30},
        {std::make_shared<GetMerchantRequest>("g", nullptr), "pay/merchant", 5, 1, 30},
        {std::make_shared<QueryOrderRequest>("n", nullptr), "client/orders/query", 5, 2, 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.request->api, c.api);
        EXPECT_EQ(c.request->repeat, c.repeat) << c.api;
        EXPECT_EQ(c.request->repeatSpace, c.repeatSpace) << c.api;
        EXPECT_EQ(c.request->timeout, c.timeout) << c.api;
        EXPECT_EQ(c.request->delayRe, 0) << c.api;
        // This holds for the order query too, although it is meant to be sent with Get(): a new
        // request is not yet marked as a GET.
        EXPECT_FALSE(c.request->isGet) << c.api;
    }
}

TEST_F(PayCenterRequestTest, TheSignatureIsTheMd5OfBase64EntriesAndTheSecret) {
    LaunchPaypalRequest request(nullptr);
    // Changed after the request was constructed, which shows that the secret is read at signing
    // and not copied into the request earlier.
    config_->payCenterAppSecret = "s3cr3t";
    // Replaces the constructor's parameters, random nonce included, so that the digest is
    // reproducible. They are given out of key order on purpose: the expected digest only comes out
    // if signing puts app_key before nonce.
    request.Params = {{"nonce", std::string("nonce1234567890ab")},
                      {"app_key", std::string("key-ABC")}};
    // Signs just what Params holds. It adds no timestamp, so the two entries remain the only ones.
    request.GenSignature();
    // printf '%s' 'YXBwX2tleQ==a2V5LUFCQw==&bm9uY2U=bm9uY2UxMjM0NTY3ODkwYWI=&s3cr3t'
    //     | openssl dgst -md5 -r
    EXPECT_EQ(request.signature, "1a56ce6e160d8ed0319612b6a1480e08");
    EXPECT_EQ(KeysOf(request), (Keys{"app_key", "nonce"})) << "signing sorts in place";
}

TEST_F(PayCenterRequestTest, TheTimestampIsRefreshedAtEveryBuild) {
    LaunchPaypalRequest request(nullptr);
    request.AddParam("amount", 9.99);
    engine::HttpRequest first;
    // Stamps the time before signing; the other order would leave the signature without the
    // timestamp that is sent.
    request.SetFormFields(first);
    const std::string firstSignature = request.signature;
    EXPECT_EQ(ValueOf(request, "timestamp"), "1767225600");

    // Moves the clock on by 100 seconds. The nonce and the other parameters stay as they were, so
    // the new timestamp alone accounts for the changed signature.
    SetClock(1767225700);
    engine::HttpRequest second;
    request.SetFormFields(second);
    EXPECT_EQ(ValueOf(request, "timestamp"), "1767225700");
    EXPECT_NE(request.signature, firstSignature);
    // Counted in the second form, where a stale entry in Params would show up as a duplicate
    // field.
    size_t timestamps = 0;
    for (const auto& field : second.form)
        timestamps += field.name == "timestamp";
    EXPECT_EQ(timestamps, 1u) << "replaced in place, not appended again";
    // The signature is kept outside Params and added last, so an earlier signature never becomes
    // part of what the next one covers.
    EXPECT_EQ(second.form.back().name, "signature");
}

TEST_F(PayCenterRequestTest, TheQueryEscapesOnlyAmpersandsAndPutsTheSignatureFirst) {
    QueryOrderRequest request("A&B=C", nullptr);
    // The nonce is still at index 0 here because nothing has been sorted. Fixing it makes the
    // whole query predictable.
    request.Params[0].value = std::string("n0nce");
    // Has to run before the expected string is put together, since that string reads the signature
    // this call leaves in the request. In the order number A&B=C only the ampersand is escaped,
    // giving A%26B=C; the equals sign stays as it is.
    const std::string query = request.GenGetParams();
    EXPECT_EQ(query, "signature=" + request.signature +
                         "&app_key=key-ABC&app_user_id=23456&nonce=n0nce&order_no=A%26B=C"
                         "&timestamp=1767225600");
}

TEST_F(PayCenterRequestTest, ValuesKeepTheirTypeInJsonAndTheirOrdinaryTextElsewhere) {
    struct Case {
        PayCenterValue value;
        std::string text;
        std::string json;
    };
    // The text and JSON forms part ways for some doubles: 2.0 is "2" as text but 2.0 in JSON, and
    // 1e15 is 1E+15 against 1e+15. The integers include values beyond signed 32 bits. 0.1f has to
    // come out as 0.1 in both, whereas simply widening it to double would print
    // 0.10000000149011612.
    const Case cases[] = {
        {int32_t{-7}, "-7", "-7"},
        {int64_t{5000000000}, "5000000000", "5000000000"},
        {uint32_t{4000000000u}, "4000000000", "4000000000"},
        {9.99, "9.99", "9.99"},
        {2.0, "2", "2.0"},
        {100000.0, "100000", "100000.0"},
        {1e15, "1E+15", "1e+15"},
        {0.0001, "0.0001", "0.0001"},
        {0.00001, "1E-05", "1e-05"},
        {-2.5, "-2.5", "-2.5"},
        {0.1f, "0.1", "0.1"},
        {1.5f, "1.5", "1.5"},
        {true, "true", "true"},
        {std::string("a b&c"), "a b&c", "\"a b&c\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PayCenterValueText(c.value), c.text) << c.text;
        nlohmann::ordered_json j;
        ASSERT_TRUE(PayCenterValueToJson(c.value, j));
        EXPECT_EQ(j.dump(), c.json) << c.text;
    }
}

TEST_F(PayCenterRequestTest, BodyBuildersSkipAnEmptyKeyOrAMissingValueWithALoggedError) {
    // Has to be alive before the builds below, or their error lines would be missed.
    engine::Log::Capture log;
    LaunchPaypalRequest request(nullptr);
    request.AddParam("", std::string("x"));
    // A monostate stands for a missing value: the key is valid but there is nothing to send.
    request.AddParam("gone", std::monostate{});
    request.AddParam("amount", 9.99);
    request.AddParam("paid", false);
    // Parsed as ordered_json because the plain json type sorts its members and would hide the
    // order in which they were written.
    const auto body = nlohmann::ordered_json::parse(request.GenPostJsonData());
    Keys members;
    for (const auto& [key, value] : body.items())
        members.push_back(key);
    // Both bad entries are gone and the rest keep insertion order, although signing sorts Params:
    // the body does not follow the sorted order on a first build.
    EXPECT_EQ(members, (Keys{"nonce", "app_key", "app_user_id", "amount", "paid", "timestamp",
                             "signature"}));
    // Numbers and booleans stay typed in the body; as strings they would fail these comparisons.
    EXPECT_EQ(body["app_user_id"], 23456);
    EXPECT_EQ(body["paid"], false);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error,
                     "PayCenterRequest GenPostData 错误 api=payments/paypal error:Key=null"));
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error,
                     "PayCenterRequest GenPostData 错误 api=payments/paypal error:Value=null"));

    // The form builder goes through the same Params but reports under its own log text, so it is
    // checked separately.
    engine::HttpRequest form;
    request.SetFormFields(form);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "HttpRequest WWWForm 错误 api=payments/paypal error:Value=null"));
    for (const auto& field : form.form)
        EXPECT_NE(field.name, "gone");
}

TEST_F(PayCenterRequestTest, TheEngineFormHoldsIntegersAndTextsOnly) {
    engine::Log::Capture log;
    LaunchPaypalRequest request(nullptr);
    request.AddParam("count", int64_t{7});
    request.AddParam("amount", 9.99);
    // This builder drops the double amount with a logged error, while SetFormFields accepts
    // doubles. The integer count goes through as text.
    const auto form = request.GenWWWForm();
    std::vector<std::string> fields;
    for (const auto& field : form)
        fields.push_back(field.name + "=" + field.value);
    // The nonce is random and the signature depends on it, so both are read back from the request
    // after the build.
    EXPECT_EQ(fields,
              (Keys{"nonce=" + ValueOf(request, "nonce"), "app_key=key-ABC", "app_user_id=23456",
                    "count=7", "timestamp=1767225600", "signature=" + request.signature}));
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "PayCenterRequest Wrong WWWForm Field key=amount"));
}

TEST_F(PayCenterRequestTest, AHostileReplyCostsAMappingErrorNotACrash) {
    // 100000 open brackets would exhaust the stack of a parser or destructor that recursed once
    // per level, so the depth has to be refused with an exception.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(PayCenterResponse::ToObject<QueryOrderResponse>(deep), JsonMapError);
    // The same idea one step further in: the excess depth sits under a member that the reply type
    // does map.
    const std::string nested =
        R"({"data":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
    EXPECT_THROW(PayCenterResponse::ToObject<QueryOrderResponse>(nested), JsonMapError);
    // 1e99 is a valid JSON number but fits no integer type, so the mapping has to reject it
    // instead of converting it.
    EXPECT_THROW(PayCenterResponse::ToObject<QueryOrderResponse>(R"({"data":{"status":1e99}})"),
                 JsonMapError);
}

TEST_F(PayCenterRequestTest, TheWaitNameCarriesThePayCenterPrefix) {
    LaunchPaypalRequest request(nullptr);
    // An unset name stays empty; it does not turn into the bare prefix.
    EXPECT_EQ(request.waitName(), "");
    request.SetWaitName("DepositInfoUI");
    EXPECT_EQ(request.waitName(), "PayC_DepositInfoUI");
}

TEST_F(PayCenterRequestTest, TheEnvelopeTellsFailureAndWhatThePlayerMayRead) {
    struct Case {
        std::string json;
        int status;
        bool failed;
        std::string errorString;
        std::string toUser;
    };
    // A missing status reads as -1 and counts as failed, as do 0 and 2; only 1 passes. The player
    // sees the server's error_msg when there is one and "Charge Failed" otherwise. The last case
    // has a message as well, but text made by FailureText describes the transport and is not shown
    // to the player.
    const Case cases[] = {
        {R"({"info":"ok"})", -1, true, "", "Charge Failed"},
        {R"({"status":1})", 1, false, "", "Charge Failed"},
        {R"({"status":0,"error":{"error_code":7,"error_msg":"Card declined"}})", 0, true,
         "error_code=7,error_msg=Card declined", "Card declined"},
        {R"({"status":2,"error":{"error_code":3}})", 2, true,
         "error_code=3,error_msg=", "Charge Failed"},
        {PayCenterResponse::FailureText(0, "Request Successfully, but server error. x"), 0, true,
         "error_code=0,error_msg=Request Successfully, but server error. x", "Charge Failed"},
    };
    for (const Case& c : cases) {
        const auto r = PayCenterResponse::ToObject<PayCenterResponse>(c.json);
        EXPECT_EQ(r.Status(), c.status) << c.json;
        EXPECT_EQ(r.IsFailed(), c.failed) << c.json;
        EXPECT_EQ(r.ErrorString(), c.errorString) << c.json;
        EXPECT_EQ(r.ErrorStringToUser(), c.toUser) << c.json;
    }
    // Types are strict: a status sent as the string "1" is an error, not a 1.
    EXPECT_THROW(PayCenterResponse::ToObject<PayCenterResponse>(R"({"status":"1"})"), JsonMapError);
    EXPECT_THROW(PayCenterResponse::ToObject<QueryOrderResponse>("not json"), JsonMapError);
}

TEST_F(PayCenterRequestTest, QueryRepliesNameTheirOrderStates) {
    struct Case {
        int status;
        QueryOrderState state;
    };
    // This status belongs to the order inside data and is separate from the envelope's own status,
    // which is 1 in each reply here.
    const Case cases[] = {{0, QueryOrderState::Creat},
                          {3, QueryOrderState::PaySuccess},
                          {5, QueryOrderState::PayBacked},
                          {9, QueryOrderState::PayCancel}};
    for (const Case& c : cases) {
        const auto r = PayCenterResponse::ToObject<QueryOrderResponse>(
            R"({"status":1,"data":{"order_no":"PC-1","amount":"9.99","status":)" +
            std::to_string(c.status) + "}}");
        EXPECT_EQ(r.data.State(), c.state);
        EXPECT_EQ(r.data.order_no, "PC-1");
        EXPECT_EQ(r.data.amount, "9.99");
    }
}

TEST_F(PayCenterRequestTest, CardLaunchHelpersAreDecipheredWithTheAppSecret) {
    // K=$(printf 0123456789abcdef0123456789abcdef | xxd -p -c64)
    // IV=$(printf fedcba9876543210 | xxd -p)
    // printf '%s' SCRIPT | openssl enc -aes-256-cbc -K $K -iv $IV -base64 -A
    const std::string pay =
        "fedcba9876543210#QW3/ACgIHrTOFt3oHvWXts94UK8QV3VOMG5/YtmXUq5D11DR0B0T"
        "WFNEQY7ougyMukuBUWuYoE3Z4zhsHxLL0w==";
    const std::string close = "fedcba9876543210#45RE7a5vB7AC+O8Sk8zqWw==";
    // Five helpers, of which two can be used. Content has to be an IV and Base64 ciphertext with
    // exactly one # between them, and sub_string must not be empty, so "a#b#c", the empty
    // sub_string and "no hash" are left out.
    const std::string reply = R"({"status":1,"data":{"order_no":"PC-9","helpers":[)"
                              R"({"sub_string":"/checkout","content":")" +
                              pay +
                              R"("},)"
                              R"({"sub_string":"/twice","content":"a#b#c"},)"
                              R"({"sub_string":"","content":")" +
                              close +
                              R"("},)"
                              R"({"sub_string":"/plain","content":"no hash"},)"
                              R"({"sub_string":"/done","content":")" +
                              close + R"("}]}})";
    const auto r = PayCenterResponse::ToObject<LaunchCreditCardResponse>(reply);
    const auto scripts = r.data.HelperToJavaScript();
    ASSERT_TRUE(scripts.has_value());
    // The unusable helpers are skipped without an error, and the remaining two keep the order of
    // the reply.
    ASSERT_EQ(scripts->size(), 2u);
    EXPECT_EQ((*scripts)[0].sub_string, "/checkout");
    // The # in this script lies inside the ciphertext, so it does not upset the split. The Chinese
    // characters show that UTF-8 survives deciphering.
    EXPECT_EQ((*scripts)[0].script, "document.querySelector('#pay').click(); // 支付");
    EXPECT_EQ((*scripts)[1].sub_string, "/done");
    EXPECT_EQ((*scripts)[1].script, "window.close();");

    // With no helpers member or an empty list the result is nullopt, not an empty vector.
    for (const char* none : {R"({"data":{}})", R"({"data":{"helpers":[]}})"})
        EXPECT_FALSE(PayCenterResponse::ToObject<LaunchCreditCardResponse>(none)
                         .data.HelperToJavaScript()
                         .has_value())
            << none;

    // This content has the right shape but does not decipher. Unlike a malformed helper it is not
    // skipped: the error reaches the caller.
    const auto corrupt = PayCenterResponse::ToObject<LaunchCreditCardResponse>(
        R"({"data":{"helpers":[{"sub_string":"/x","content":"fedcba9876543210#AAAAAAAAAAAAAAAAAAAAAA=="}]}})");
    EXPECT_THROW(corrupt.data.HelperToJavaScript(), engine::CryptoError);
    // The reply was parsed earlier and deciphered once already, so the secret is evidently read on
    // each call. Five characters make no AES-256 key.
    config_->payCenterAppSecret = "short";
    EXPECT_THROW(r.data.HelperToJavaScript(), engine::CryptoError);
}

// The same helper as a server that wraps its Base64 at 76 characters (RFC 2045) and ends it with
// a newline sends it.
TEST_F(PayCenterRequestTest, ACardHelperWrappedByTheServerStillDeciphers) {
    // Inside the raw string the \r\n and \n are JSON escapes, so they become real line breaks only
    // once the reply is parsed, and the Base64 decoder has to pass over them.
    const std::string reply =
        R"({"data":{"helpers":[{"sub_string":"/checkout","content":"fedcba9876543210#)"
        R"(QW3/ACgIHrTOFt3oHvWXts94UK8QV3VOMG5/YtmXUq5D11DR0B0TWFNEQY7ougyMukuBUWuYoE3Z\r\n)"
        R"(4zhsHxLL0w==\n"}]}})";
    const auto scripts =
        PayCenterResponse::ToObject<LaunchCreditCardResponse>(reply).data.HelperToJavaScript();
    ASSERT_TRUE(scripts.has_value());
    ASSERT_EQ(scripts->size(), 1u);
    EXPECT_EQ((*scripts)[0].script, "document.querySelector('#pay').click(); // 支付");
}

}  // namespace
