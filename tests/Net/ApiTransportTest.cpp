/*
 * Sends requests from the client transport to an ApiPeer and checks what each kind of answer turns
 * into: callbacks, log lines, overlay calls and further attempts. A test normally registers a
 * reply, builds a request with Plain, posts it and calls Settle before looking at the results,
 * because callbacks arrive only while frames run. Paths in flight and the server time are static
 * state, so requests are settled before their path is used again and the time test clears its span
 * first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ApiPeer.h"
#include "Net/Api/ChargeRequests.h"
#include "Net/Api/HttpRequest.h"
#include "Net/Api/HttpRespCode.h"
#include "Util/HelperFuncs.h"

using namespace apitest;
using engine::LogLevel;

namespace {

class ApiTransportTest : public ApiFixture {
  protected:
    // The request keeps a callback into replies, so that object has to live until Settle has
    // returned. Everything but the path and the callback stays at its default for the test to
    // change.
    std::shared_ptr<HttpRequest> Plain(const std::string& api, Replies& replies) {
        auto request = std::make_shared<HttpRequest>(replies.Callback());
        request->api = api;
        return request;
    }
    // A path whose replies come later than a shortened time-out. The time-out leaves room for
    // each attempt to reach the peer on a loaded machine (a sanitized build beside other work);
    // the reply comes well after it.
    void Slow(const std::string& api) {
        peer_.On(api, [](const Received&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content(R"({"code":0})", "application/json");
        });
        ScaleTimeOuts(0.4);  // 1 s becomes 400 ms
    }
};

}  // namespace

TEST_F(ApiTransportTest, ASecondPostToAPathInFlightIsDroppedSilently) {
    Replies first, second;
    Plain("charge/mall", first)->Post();
    // Posted before any frame has run, so the first request still holds the path. The second is
    // not queued: the peer sees one request and its callback is never called.
    Plain("charge/mall", second)->Post();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(peer_.Count(), 1u);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 0u);
    Plain("charge/mall", second)->Post();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(second.size(), 1u) << "the path is free again after the reply";
}

TEST_F(ApiTransportTest, AServerErrorStatusIsReportedWithItsTextAndNotRetried) {
    peer_.OnJson("charge/mall", "boom", 500);
    engine::Log::Capture capture;
    Replies replies;
    Plain("charge/mall", replies)->Post();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(replies.size(), 1u);
    // The error text joins the path, the status with its reason phrase and the reply's body. The
    // callback and the warning in the log carry the same text.
    const std::string expected =
        "[charge/mall]: error=Request Successfully, but server error. Status Code: "
        "500-Internal Server Error, Text: boom";
    EXPECT_EQ(replies.all[0].code, HttpRespCode::HttpClientError);
    EXPECT_EQ(replies.all[0].error, expected);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, expected));
    EXPECT_EQ(peer_.Count(), 1u);
}

TEST_F(ApiTransportTest, TimeOutsAreRetriedAndReportedOnceOrEveryTime) {
    struct Case {
        bool callOnce;
        size_t callbacks;
    };
    for (const Case c : {Case{true, 1}, Case{false, 3}}) {
        // Each case has a path of its own, so late answers to the first case's attempts cannot be
        // mixed up with the second's.
        const std::string api = c.callOnce ? "kyc/token" : "kyc/status";
        Slow(api);
        Replies replies;
        auto request = Plain(api, replies);
        // One second scaled by 0.4 gives 400 ms, well before the reply at 1500 ms, so each of the
        // three attempts runs out.
        request->timeout = 1;
        request->repeat = 3;
        request->repeatSpace = 0;
        request->CallOnceWhenError = c.callOnce;
        request->Post();
        ASSERT_TRUE(Settle());
        // The peer counts over both cases: three attempts after the first, 3 + 3 = 6 after the
        // second. CallOnceWhenError changes the number of callbacks, not the number of attempts.
        EXPECT_EQ(peer_.Requests().size(), c.callOnce ? 3u : 6u);
        ASSERT_EQ(replies.size(), c.callbacks) << "CallOnceWhenError " << c.callOnce;
        for (const auto& r : replies.all) {
            EXPECT_EQ(r.code, HttpRespCode::TimedOut);
            // rfind with position 0 can match only at the start, which makes it a prefix test;
            // what follows the prefix may vary.
            EXPECT_EQ(r.error.rfind("result=TimedOut, error=", 0), 0u) << r.error;
        }
    }
}

TEST_F(ApiTransportTest, StoppingCodesEndTheRequestWithoutACallbackExceptWhereTheyAreShown) {
    struct Case {
        const char* api;
        int code;
        bool delivered;
    };
    // Code 1129 ends the request without a callback on both paths. Code 1128 is delivered to
    // game/start alone, so the outcome depends on the path as well as the code.
    const Case cases[] = {
        {"game/start", 1129, false},
        {"charge/mall", 1129, false},
        {"game/start", 1128, true},
        {"charge/mall", 1128, false},
    };
    OverlayLog overlay;
    for (const Case& c : cases) {
        peer_.OnJson(c.api, R"({"code":)" + std::to_string(c.code) + "}");
        Replies replies;
        auto request = Plain(c.api, replies);
        request->waitName = "Wait";
        // A second attempt is allowed, so the total of four requests for four cases shows that
        // these codes end the request at once.
        request->repeat = 2;
        request->Post();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(replies.size(), c.delivered ? 1u : 0u) << c.api << " " << c.code;
        // Even when no callback is made, the path has to be released and the overlay hidden;
        // otherwise later posts to it would be dropped and the wait would stay on screen.
        EXPECT_FALSE(ApiHttpManager::uniqueAPIs().contains(c.api));
        EXPECT_EQ(overlay.calls.back(), "hide Wait");
    }
    EXPECT_EQ(peer_.Count(), 4u) << "a handled code is not retried";
}

TEST_F(ApiTransportTest, CompressedEmptyAndUnreadableRepliesBecomeTheirCodes) {
    struct Case {
        const char* name;
        std::string body;
        bool zip;
        int code;
    };
    const std::string packed = HelperFuncs::ZipCompress(R"({"code":0,"data":{"diamond_x":1}})");
    // As a server that wraps its Base64 (RFC 2045 does at 76) and ends it with a newline.
    std::string wrapped = packed;
    // Puts a line break after every 16 characters: the first at 16, then each step of 18 passes
    // the two break characters and 16 more.
    for (size_t at = 16; at < wrapped.size(); at += 18)
        wrapped.insert(at, "\r\n");
    wrapped += "\n";
    // The zip flag decides how a body is read. Under it plain JSON is still accepted, whereas a
    // compressed body without it is taken for JSON and fails to parse. An empty body counts as an
    // unzip failure even without the flag.
    const Case cases[] = {
        {"plain JSON under zip", R"({"code":0})", true, 0},
        {"compressed", packed, true, 0},
        {"compressed and wrapped", wrapped, true, 0},
        {"compressed without zip", packed, false, HttpRespCode::SerializeFail},
        {"broken stream", "eJyrVkrOT0lVsjLQ", true, HttpRespCode::UnZipFail},
        {"empty", "", false, HttpRespCode::UnZipFail},
        {"wrong member type", R"({"code":"0"})", false, HttpRespCode::SerializeFail},
        {"not JSON", "<html>", false, HttpRespCode::SerializeFail},
    };
    for (const Case& c : cases) {
        // Registering the path again replaces the reply of the case before, so one path serves the
        // whole table.
        peer_.On("charge/mall", [body = c.body](const Received&, httplib::Response& res) {
            res.set_content(body, "text/plain");
        });
        Replies replies;
        auto request = Plain("charge/mall", replies);
        if (c.zip)
            request->UseGZipCompress();
        request->Post();
        ASSERT_TRUE(Settle());
        ASSERT_EQ(replies.size(), 1u) << c.name;
        EXPECT_EQ(replies.all[0].code, c.code) << c.name << ": " << replies.all[0].error;
    }
    // Request 1 is the "compressed" case, the second row, which asked for zip and therefore sent
    // the field.
    EXPECT_EQ(peer_.Requests()[1].Field("gz_compress"), "1");
}

// A server that sends gzip where text was asked for: the reply is logged as its length and a hex
// prefix, and no raw byte of it reaches the log.
TEST_F(ApiTransportTest, AReplyThatIsNoTextIsLoggedAsLengthAndHex) {
    // The length is given because the data contains zero bytes, at the first of which a plain C
    // string would end.
    const std::string gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xab\x56{\xca\x4f\x01\x00", 17);
    peer_.On("charge/mall", [gzip](const Received&, httplib::Response& res) {
        res.set_content(gzip, "application/octet-stream");
    });
    engine::Log::Capture log;
    Replies replies;
    Plain("charge/mall", replies)->Post();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies.all[0].code, HttpRespCode::SerializeFail);
    EXPECT_TRUE(log.Contains("<17 bytes, not text: 1f 8b 08 00"));
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find('\x8b'), std::string::npos) << line.text;
}

TEST_F(ApiTransportTest, APathWithoutAParserAnswersThatNoneIsRegistered) {
    Replies replies;
    // The peer answers its default {"code":0}, so the failure comes from the client finding no
    // parser for the path and not from the reply.
    Plain("rank/info", replies)->Post();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies.all[0].code, HttpRespCode::SerializeFail);
    EXPECT_EQ(replies.all[0].error, "[rank/info]: error=未注册解析器");
    Replies ignored;
    Plain("client/report", ignored)->Post();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ignored.size(), 0u) << "replies to the report path are not looked at";
}

TEST_F(ApiTransportTest, EveryResultCodeFollowsItsPolicy) {
    struct Case {
        int code;
        bool delivered;
        // What is logged for it: a fragment and its level, or nothing.
        const char* logged;
        LogLevel level;
    };
    // Short names for the levels keep each table row on one line.
    constexpr LogLevel N = LogLevel::Normal, W = LogLevel::Warning, E = LogLevel::Error;
    const char* info = "HttpClient api=charge/mall code=";
    // Each row gives a code, whether the callback is called, and what must be logged. A null
    // fragment is a strict demand: the capture has to be empty for that code.
    const Case cases[] = {
        {0, true, nullptr, N},
        {-1, true, info, N},
        {-2, true, info, N},
        {-3, true, info, N},
        {-4, true, info, N},
        {-5, true, info, N},
        {-6, true, info, N},
        {-7, true, info, N},
        {1000, true, "服务器错误：code=1000", W},
        {1099, true, "签名错误：code=1099", E},
        {1100, true, nullptr, N},
        {1102, true, info, N},
        {1103, true, info, N},
        {1113, true, info, N},
        {1114, true, info, N},
        {1119, false, nullptr, N},
        {1126, true, info, N},
        {1128, false, nullptr, N},
        {1129, false, nullptr, N},
        {1130, false, nullptr, N},
        {1138, true, info, N},
        {1140, true, info, N},
        {1142, true, info, N},
        {1143, true, info, N},
        {1144, true, info, N},
        {1145, true, info, N},
        {1200, true, nullptr, N},
        {1203, true, nullptr, N},
        {1204, false, nullptr, N},
        {20001, true, nullptr, N},
        {100000, true, "[charge/mall]", W},
        {100001, true, "[charge/mall]", W},
        {100002, true, "[charge/mall]", W},
        {100003, true, nullptr, N},
        {4242, true, info, N},
    };
    for (const Case& c : cases) {
        const std::string code = std::to_string(c.code);
        // The reply's error text carries the fragment that the rows from 100000 to 100002 look for
        // in the log.
        peer_.OnJson("charge/mall", R"({"code":)" + code + R"(,"error":"[charge/mall]"})");
        engine::Log::Capture capture;
        Replies replies;
        auto request = Plain("charge/mall", replies);
        // Two attempts are allowed, so the number of callbacks tells a code that is retried from
        // one that ends the request.
        request->repeat = 2;
        request->repeatSpace = 0;
        // Turns off the routine request and reply lines; with them the rows that expect an empty
        // log could not hold.
        request->needLog = 0;
        request->Post();
        ASSERT_TRUE(Settle());
        const bool fails = c.code >= 100000;
        // Client-made failures are delivered and retried while attempts are left.
        EXPECT_EQ(replies.size(), c.delivered ? (fails ? 2u : 1u) : 0u) << code;
        if (c.delivered && !replies.all.empty()) {
            EXPECT_EQ(replies.all[0].code, c.code);
        }
        size_t logged = 0;
        // Every line with the fragment must have the row's level, while lines without it are not
        // judged.
        for (const auto& line : capture.Lines())
            if (c.logged && line.text.find(c.logged) != std::string::npos) {
                EXPECT_EQ(line.level, c.level) << code << ": " << line.text;
                ++logged;
            }
        if (c.logged) {
            EXPECT_GT(logged, 0u) << code << " should log " << c.logged;
        } else {
            // The streamed part is evaluated only when the check fails, so Lines()[0] is not read
            // from an empty list.
            EXPECT_TRUE(capture.Lines().empty()) << code << ": " << capture.Lines()[0].text;
        }
    }
    EXPECT_TRUE(HttpRespCode::IsActivityEndCode(1140) && HttpRespCode::IsActivityEndCode(1145));
    EXPECT_FALSE(HttpRespCode::IsActivityEndCode(1141));
}

TEST_F(ApiTransportTest, TheOverlayShowsWhileARequestIsOutAndAtEachRetry) {
    // A 503 reply makes the first attempt fail at once, so the retry happens without waiting for a
    // time-out.
    peer_.OnJson("charge/mall", "x", 503);
    OverlayLog overlay;
    Replies replies;
    auto request = Plain("charge/mall", replies);
    request->waitName = "DepositInfoUI";
    request->repeat = 2;
    request->repeatSpace = 0;
    request->Post();
    ASSERT_TRUE(Settle());
    // The first attempt gives one show and one hide, then the retry gives two shows and one hide.
    // With three shows against two hides the calls do not pair up, so a hook must not count them.
    EXPECT_EQ(overlay.calls, (std::vector<std::string>{"show DepositInfoUI", "hide DepositInfoUI",
                                                       "show DepositInfoUI", "show DepositInfoUI",
                                                       "hide DepositInfoUI"}));
}

TEST(ServerTimeToolTest, RoundsHalvesToEvenAndIgnoresZeroAndTheSameValue) {
    // One even and one odd start, because half a second rounds in different directions for them.
    for (const double start : {1767225600.0, 1767225601.0}) {
        engine::Engine engine;  // the manual clock: 150 frames are 2.5 s of real time
        // The span is static; if it still held the start value, Set would ignore the call and keep
        // the old reference time.
        ServerTimeTool::serverTimeSpanSeconds = 0;
        ServerTimeTool::Set(start);
        EXPECT_EQ(ServerTimeTool::ServerTimeSpanSecondsInt32(), static_cast<int32_t>(start));
        engine.RunFrames(150);
        // After 2.5 s an even start such as 1767225600 stands at ...602.5 and rounds down to 602,
        // which is +2. The odd one stands at ...603.5 and rounds up to 604, which is +3.
        const int even = static_cast<int64_t>(start) % 2 == 0 ? 2 : 3;
        EXPECT_EQ(ServerTimeTool::ServerTimeSpanSecondsInt32(), static_cast<int32_t>(start) + even);
        // An accepted Set would move this reference to the current clock, 2.5 s later, so an
        // unchanged value shows that both calls were ignored.
        const double before = ServerTimeTool::realtimeSinceStartup;
        ServerTimeTool::Set(0);
        ServerTimeTool::Set(start);
        EXPECT_EQ(ServerTimeTool::realtimeSinceStartup, before) << "nothing changed";
    }
}
