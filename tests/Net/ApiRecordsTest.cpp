/*
 * Checks the request and response records without a server. RequestModelTest builds requests under
 * a fixed server time and inspects their parameter order, signature text and form fields; the
 * CatalogueRecordTest cases parse JSON replies and read them through the records' accessors. The
 * server time and the parser catalogue are static and outlive a test, so the time is reset
 * wherever a result depends on it and the catalogue's size is compared before and after.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Net/Api/ChargeRequests.h"
#include "Net/Api/ChargeResponses.h"
#include "Net/Api/HttpRequest.h"
#include "Net/Api/HttpRespCode.h"
#include "Net/Api/ResponseParser.h"
#include "Net/Api/ServerTimeTool.h"

using Keys = std::vector<std::string>;

namespace {

// Keeps the order of Params, since the tests compare order as well as content.
Keys KeysOf(const HttpRequest& r) {
    Keys keys;
    for (const auto& p : r.Params)
        keys.push_back(p.key);
    return keys;
}

Keys MembersOf(const std::string& json) {
    Keys keys;
    // The parsed value needs a name: items() only refers to it, and a temporary would be gone
    // while the loop runs.
    const Json parsed = Json::parse(json);
    for (const auto& [k, v] : parsed.items())
        keys.push_back(k);
    return keys;
}

class RequestModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        // Set ignores a value equal to the stored one, so the static span is cleared first to make
        // the next line take effect in every test.
        ServerTimeTool::serverTimeSpanSeconds = 0;
        ServerTimeTool::Set(1700000000);
    }
    // Constructed before SetUp runs, so the server time is set against this engine's clock, which
    // moves only with the frames a test runs.
    engine::Engine engine_;
};

}  // namespace

// Compares each request type with a table of path, parameter keys and retry settings. The commit
// request appears twice to show that an empty end_url or url_params is left out of the keys, while
// a filled one is added.
TEST_F(RequestModelTest, CatalogueRequestsCarryTheirPathsParametersAndKnobs) {
    struct Case {
        std::shared_ptr<HttpRequest> request;
        const char* api;
        Keys keys;
        int repeat;
        float repeatSpace;
        int timeout;
        bool callOnce;
    };
    const Case cases[] = {
        {std::make_shared<ChargeCreateRequest>("", "paypal", 3, nullptr),
         "charge/create/",
         {"name", "charge_id"},
         1,
         1.0f,
         15,
         false},
        {std::make_shared<ChargeWebviewCommitRequest>("o1", "", "", nullptr),
         "charge/webview/commit",
         {"order_id"},
         5,
         0,
         150,
         true},
        {std::make_shared<ChargeWebviewCommitRequest>("o1", "e", "p", nullptr),
         "charge/webview/commit",
         {"order_id", "end_url", "url_params"},
         5,
         0,
         150,
         true},
        {std::make_shared<CraeteOrderPayCRequest>("n", 2, 1, nullptr),
         "payment/order",
         {"name", "charge_id", "use_channel_recommend", "session_id"},
         1,
         1.0f,
         15,
         false},
        {std::make_shared<QueryOrderPayCRequest>("a", nullptr),
         "payment/query",
         {"app_order_id"},
         3,
         0,
         60,
         true},
        {std::make_shared<KYCOptionalGetRewardRequest>("l", nullptr),
         "kyc/reward",
         {"kyc_level"},
         3,
         1.0f,
         15,
         false},
        {std::make_shared<KYCCompleteRequest>("l", 4, nullptr),
         "kyc/submit",
         {"kyc_level", "kyc_type"},
         1,
         1.0f,
         15,
         false},
        {std::make_shared<ChargeFormCommitRequest>(nullptr),
         "charge/form/commit",
         {},
         1,
         1.0f,
         150,
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.request->api, c.api);
        EXPECT_EQ(KeysOf(*c.request), c.keys) << c.api;
        EXPECT_EQ(c.request->repeat, c.repeat) << c.api;
        EXPECT_EQ(c.request->repeatSpace, c.repeatSpace) << c.api;
        EXPECT_EQ(c.request->timeout, c.timeout) << c.api;
        EXPECT_EQ(c.request->CallOnceWhenError, c.callOnce) << c.api;
    }
    // Indexes the table directly: case 3 is the payment/order request and its parameter 3 is
    // session_id. Inserting a case before it or changing its key order means changing these
    // numbers.
    const std::string session = cases[3].request->Params[3].Text();
    EXPECT_EQ(session.size(), 32u);
    // The id is generated, so only its form is checked: 32 characters, digits and lower-case
    // letters alone.
    EXPECT_EQ(session.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos);
}

TEST_F(RequestModelTest, TheFirstBuildFixesTheTimestampAndTheSecondKeepsTheSortedOrder) {
    HttpRequest request(nullptr);
    request.api = "x";
    // Added as b, then a, so that insertion order and sorted order differ and the two builds can
    // be told apart.
    request.AddParam("b", 2);
    request.AddParam("a", "x&y");
    const std::string first = request.GenPostJsonData();
    // The first body lists its members in the order they were added. Building it also sorts
    // Params, which is why the second body starts with a.
    EXPECT_EQ(MembersOf(first), (Keys{"b", "a", "timestamp", "signature"}));
    EXPECT_EQ(Json::parse(first)["b"], "2") << "integers travel as texts";
    // The signature member holds the text before hashing, with keys sorted and values unescaped,
    // so the '&' inside "x&y" appears as it is.
    EXPECT_EQ(request.signature, "a=x&y&b=2&timestamp=1700000000");
    engine_.RunFrames(120);  // two seconds later
    const std::string second = request.GenPostJsonData();
    EXPECT_EQ(MembersOf(second), (Keys{"a", "b", "timestamp", "signature"}));
    // The clock has moved on by two seconds, yet the signature is unchanged because the timestamp
    // of the first build is kept.
    EXPECT_EQ(Json::parse(second)["signature"], Json::parse(first)["signature"]);

    // With this flag the next build takes the current server time: 1700000000 + 2.
    request.updateTimestamp = true;
    (void)request.GenPostJsonData();
    EXPECT_EQ(request.signature, "a=x&y&b=2&timestamp=1700000002");
}

TEST_F(RequestModelTest, BuildersSkipEmptyKeysAndMissingValuesWithTheirErrors) {
    engine::Log::Capture capture;
    HttpRequest request(nullptr);
    request.api = "p";
    // An empty key and a value that was never set are two separate errors. Both parameters are
    // dropped from the body, but the request is still built and signed.
    request.AddParam("", "v");
    request.AddParam("k", ParamValue{});
    request.UseGZipCompress();
    EXPECT_EQ(MembersOf(request.GenPostJsonData()),
              (Keys{"gz_compress", "timestamp", "signature"}));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error,
                                 "HttpRequest GenPostData 错误 api=p error:Key=null"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error,
                                 "HttpRequest GenPostData 错误 api=p error:Value=null"));
    // The form builder walks the same parameters and reports the bad key under its own name. The
    // signature comes last, after the fields it covers.
    const auto form = request.SetFormFields();
    EXPECT_EQ(form.back().name, "signature");
    EXPECT_TRUE(
        capture.Contains(engine::LogLevel::Error, "HttpRequest WWWForm 错误 api=p error:Key=null"));

    HttpRequest empty(nullptr);
    (void)empty.GenPostJsonData();
    EXPECT_EQ(empty.signature, "timestamp=1700000000") << "no key is configured here";
    // SHA-1 of "abc" in upper-case hex, the well-known test value of that hash.
    EXPECT_EQ(HttpRequest::Hash("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST_F(RequestModelTest, LoginParametersAndAnExplicitTimestamp) {
    HttpRequest request(nullptr);
    request.AddLoginParams("d1");
    // An explicit timestamp has to survive AutoTimestampParam, so 42 is read once before and once
    // after that call.
    request.SetNotUpdateTimestamp(42);
    EXPECT_EQ(KeysOf(request), (Keys{"timezone", "language", "distinct_id", "timestamp"}));
    EXPECT_EQ(request.Params[1].Text(), "English");
    EXPECT_EQ(request.GetParamTimeStamp(), 42);
    request.AutoTimestampParam();
    EXPECT_EQ(request.GetParamTimeStamp(), 42);
    // The zone is read as whole hours and depends on the machine, so only the range of real UTC
    // offsets, -12 to 14, can be checked.
    const int hours = std::stoi(HttpRequest::Timezone());
    EXPECT_GE(hours, -12);
    EXPECT_LE(hours, 14);
}

TEST(CatalogueRecordTest, CommodityAccessorsReadTheExtraItems) {
    const auto c = JsonHelper::ToObject<Commodity>(
        R"({"id":5,"extra_items":{"2":500,"pack_id":7.9,"card_number":-2.5},"first_buy":0,
            "extra_recommend":1})");
    // The diamond count is stored under the key "2". A key that is absent, as for the cash here,
    // reads as 0.
    EXPECT_EQ(c.RewardDiamond(), 500);
    EXPECT_EQ(c.RewardCash(), 0);
    // Fractions are cut toward zero: 7.9 gives 7 and -2.5 gives -2, not -3.
    EXPECT_EQ(c.PackId(), 7);
    EXPECT_EQ(c.CardNum(), -2);
    EXPECT_FALSE(c.IsFirstBuy()) << "present but 0";
    EXPECT_TRUE(c.UseChannelRecommend());
    EXPECT_EQ(Commodity{}.PackId(), 0);
}

// A server's number past 32 bits is no undefined conversion: it saturates.
TEST(CatalogueRecordTest, PackAndCardNumbersPastThirtyTwoBitsSaturate) {
    struct Case {
        const char* json;
        int32_t whole;
    };
    // The rows lie on both sides of the limits. 2147483647.9 cuts to INT32_MAX and 3e9 is held
    // there, while 2147483646.5 still gives 2147483646, so a value just inside the range is not
    // clamped.
    const Case cases[] = {
        {"2147483647.9", INT32_MAX},
        {"3e9", INT32_MAX},
        {"1e300", INT32_MAX},
        {"-2147483648.7", INT32_MIN},
        {"-3e9", INT32_MIN},
        {"-1e300", INT32_MIN},
        {"-0.9", 0},
        {"2147483646.5", 2147483646},
    };
    for (const Case& c : cases) {
        const auto commodity =
            JsonHelper::ToObject<Commodity>(std::string(R"({"extra_items":{"pack_id":)") + c.json +
                                            R"(,"card_number":)" + c.json + "}}");
        EXPECT_EQ(commodity.PackId(), c.whole) << c.json;
        EXPECT_EQ(commodity.CardNum(), c.whole) << c.json;
    }
    // NaN compares false with both limits, so it needs a result of its own, which is 0.
    EXPECT_EQ(Commodity::Whole(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(CatalogueRecordTest, RiskChannelAndErrorAccessors) {
    ServerTimeTool::serverTimeSpanSeconds = 0;
    // The risk end times below are compared with this server time of 1000.
    ServerTimeTool::Set(1000);
    struct Risk {
        const char* json;
        bool inRisk;
    };
    // A charge is in risk only when the step is risk_control and the end time is strictly later
    // than now: 1001 counts, 1000 does not, and an absent end time does not either.
    for (const Risk& r :
         {Risk{R"({"data":{"step":"risk_control"}})", false},
          Risk{R"({"data":{"step":"risk_control","risk_charge_end_time":1001}})", true},
          Risk{R"({"data":{"step":"risk_control","risk_charge_end_time":1000}})", false},
          Risk{R"({"data":{"step":"ok","risk_charge_end_time":2000}})", false}}) {
        EXPECT_EQ(Response::ToObject<ChargeCreateResponse>(r.json).IsInRisk(), r.inRisk) << r.json;
        EXPECT_EQ(Response::ToObject<CraeteOrderPayCResponse>(r.json).IsInRisk(), r.inRisk)
            << r.json;
    }
    // The exception flag wins even though the step and the end time would otherwise put this order
    // in risk.
    EXPECT_FALSE(Response::ToObject<CraeteOrderPayCResponse>(
                     R"({"data":{"step":"risk_control","risk_charge_end_time":1001,
                         "except_risk_control":true}})")
                     .IsInRisk());

    struct Channel {
        const char* orderId;
        const char* name;
    };
    // The channel name is what stands before the last underscore, so "a_b_9" gives "a_b". An id
    // without an underscore has no channel name.
    for (const Channel& c : {Channel{"paypal_123", "paypal"}, Channel{"a_b_9", "a_b"},
                             Channel{"_123", ""}, Channel{"123", ""}, Channel{"", ""}}) {
        ChargeCreateCreditResponse r;
        r.data.order_id = c.orderId;
        EXPECT_EQ(r.ChannelName(), c.name) << c.orderId;
    }
    // Code 400 gives the fixed text "Fail", code 500 gives the server's own error text, and
    // without a code there is neither a text nor a failure.
    auto credit = Response::ToObject<ChargeCreateCreditResponse>(
        R"({"data":{"error_code":400,"error":"x","step":"wait_form","fields":[{"key":"k"}]}})");
    EXPECT_EQ(credit.ErrorEx(), "Fail");
    EXPECT_TRUE(credit.WaitForm());
    credit.data.error_code = 500;
    EXPECT_EQ(credit.ErrorEx(), "x");
    credit.data.error_code.reset();
    EXPECT_EQ(credit.ErrorEx(), "");
    EXPECT_FALSE(credit.Failed());
}

TEST(CatalogueRecordTest, PayChannelsExtraParamsAndOrderTexts) {
    const auto channels = Response::ToObject<ChargeChannelPayCResponse>(
        R"({"data":{"channel_list":{"paypal":["a"],"cashapp":[]}}})");
    // Channels are taken from the keys of channel_list, so cashapp is listed although its array is
    // empty.
    const auto list = channels.ToChargeChannels();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "paypal") << "in the order of the reply";
    EXPECT_EQ(list[1].name, "cashapp");
    EXPECT_TRUE(Response::ToObject<ChargeChannelPayCResponse>("{}").ToChargeChannels().empty());

    engine::Engine engine;
    CraeteOrderPayCResponse order;
    const Json extra = Json::parse(order.GetExtraParamJson());
    Keys keys;
    for (const auto& [k, v] : extra.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (Keys{"user_agent", "platform", "app_vesion", "device_model", "mobile_uid",
                          "language", "client_ips"}));
    EXPECT_EQ(extra["platform"], "Android");
    // The first call left its keys in the order, and the second returns an empty text instead of
    // adding them twice. A caller has to keep the first result.
    EXPECT_EQ(order.GetExtraParamJson(), "") << "a second call finds its keys there";

    auto query = Response::ToObject<QueryOrderPayCResponse>(
        R"({"data":{"error_msg":"e","source_name":"paypal"}})");
    // Without a tips_msg the error_msg is shown; once both are present the tips_msg goes first.
    EXPECT_EQ(query.TipsMsg(), "e");
    query.data.tips_msg = "t";
    EXPECT_EQ(query.TipsMsg(), "t");
    EXPECT_EQ(query.ChannelName(), "paypal");
}

// The catalogue is read as it was made: a charge creation of any method reads through its
// family's entry without adding one, and a path the catalogue does not name fails to read.
TEST(CatalogueRecordTest, ChargeCreationPathsAllReadTheirRecord) {
    // The size is taken before the request is constructed, so an entry added by its constructor
    // would show in the next comparison.
    const size_t entries = ResponseParser::responseParsers().size();
    (void)std::make_shared<ChargeCreateRequest>("paypal", "c", 1, nullptr);
    EXPECT_EQ(ResponseParser::responseParsers().size(), entries);
    const std::string reply = R"({"code":0,"data":{"order_id":"o"}})";
    // A path without an entry of its own is matched by its family's prefix, here "charge/create/",
    // however many segments follow it.
    for (const char* api : {"charge/create/", "charge/create/paypal", "charge/create/any/more"}) {
        const ResponsePtr r = ResponseParser::ToObjectEx(api, reply);
        ASSERT_TRUE(r->As<ChargeCreateResponse>()) << api;
        EXPECT_EQ(r->As<ChargeCreateResponse>()->data.order_id, "o");
    }
    EXPECT_TRUE(ResponseParser::ToObjectEx("charge/create/credit_card", reply)
                    ->As<ChargeCreateCreditResponse>())
        << "a path's own entry goes before its family's";
    EXPECT_TRUE(ResponseParser::ToObjectEx("charge/webview/commit", "{}")
                    ->As<ChargeWebviewCommitResponse>());
    // "charge/createx" lacks the slash that ends the family's prefix, and "charge/" is shorter
    // than it. A path that cannot be read still yields a response object, so code may be checked
    // without a null test.
    for (const char* api : {"charge/createx", "charge/", "rank/info", "", "/"}) {
        const ResponsePtr r = ResponseParser::ToObjectEx(api, reply);
        EXPECT_EQ(r->code, HttpRespCode::SerializeFail) << api;
        EXPECT_FALSE(r->As<ChargeCreateResponse>()) << api;
    }
}

TEST_F(RequestModelTest, TheEngineFormSendsIntegersAs32BitFields) {
    HttpRequest request(nullptr);
    request.needLog = 0;
    // 4294967297 is 2^32 + 1, so its low 32 bits are 1. The same digits given as text are not
    // converted.
    request.AddParam("big", uint64_t{4294967297});
    request.AddParam("text", "4294967297");
    const auto form = request.GenWWWForm();
    auto value = [&form](const std::string& name) {
        for (const auto& f : form)
            if (f.name == name)
                return f.value;
        // A marker instead of an empty string, so a field that was never written is not taken for
        // an empty one.
        return std::string("absent");
    };
    EXPECT_EQ(value("big"), "1");
    EXPECT_EQ(value("text"), "4294967297");
    EXPECT_EQ(value("signature"), request.signatured);
    EXPECT_EQ(request.SetFormFields()[0].value, "4294967297") << "the transport's form keeps it";
}
