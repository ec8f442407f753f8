#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ApiPeer.h"
#include "Engine/Crypto/Aes.h"
#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/Zlib.h"
#include "Net/Api/ChargeRequests.h"
#include "Net/Api/ChargeResponses.h"
#include "Net/Api/HttpRequest.h"

using namespace apitest;
using Keys = std::vector<std::string>;

namespace {

class ApiWireTest : public ApiFixture {};

// A request of no catalogue class, for the rules that hold for every path.
std::shared_ptr<HttpRequest> Plain(const std::string& api, delegate_OnResult onResult) {
    auto request = std::make_shared<HttpRequest>(std::move(onResult));
    request->api = api;
    return request;
}

}  // namespace

TEST_F(ApiWireTest, AFormPostCarriesItsFieldsInOrderSignedWithTheKeyAndTheDefaultHeaders) {
    ServerTimeTool::Set(1767225600);
    peer_.OnJson("charge/create/", R"({"code":0,"data":{"order_id":"paypal_12","url":"u",
        "step":"risk_control","monitor":{"sub_string":["done"]}}})");
    Replies replies;
    // The client clock when the request leaves: the frames run while its reply is on the way
    // move that clock on, by as much as the machine is slow.
    const double sentAt = ServerTimeTool::ServerTimeSpanSeconds();
    std::make_shared<ChargeCreateRequest>("", "paypal", 7, replies.Callback())->Post();
    ASSERT_TRUE(RunUntil([&] { return replies.size() == 1; }));

    const Received r = peer_.Requests().at(0);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "charge/create/");
    EXPECT_FALSE(r.multipart);
    EXPECT_EQ(r.Keys(), (Keys{"name", "charge_id", "timestamp", "signature"}));
    EXPECT_EQ(r.Field("name"), "paypal");
    EXPECT_EQ(r.Field("charge_id"), "7");
    EXPECT_NEAR(std::stoll(r.Field("timestamp")), sentAt, 1);
    EXPECT_EQ(r.Field("signature"), ServerSignature(r.fields, kAuthKey));
    EXPECT_EQ(r.Field("signature").size(), 40u);
    EXPECT_EQ(r.headers.find("EngineVer")->second, "1.0.0");
    EXPECT_EQ(r.headers.find("AppVer")->second, "1.0.0");
    EXPECT_EQ(r.headers.find("AppPlatform")->second, "Android");

    const Replies::Reply& reply = replies.all[0];
    EXPECT_EQ(reply.code, 0);
    EXPECT_EQ(reply.record["data"]["order_id"], "paypal_12");
    EXPECT_EQ(reply.record["data"]["monitor"]["sub_string"][0], "done");
}

TEST_F(ApiWireTest, ARetrySendsTheFirstTimestampAndSignatureAgain) {
    int calls = 0;
    peer_.On("charge/form/commit", [&calls](const Received&, httplib::Response& res) {
        // Only the first call fails: the counter is raised before the comparison, so call 1
        // answers 500 and call 2 answers 200.
        res.status = ++calls == 1 ? 500 : 200;
        res.set_content(R"({"code":0})", "application/json");
    });
    Replies replies;
    auto request = std::make_shared<ChargeFormCommitRequest>(replies.Callback());
    request->repeat = 2;
    request->repeatSpace = 3;  // seconds of game time: the clock moves on before the retry
    request->Post();
    // The peer can count the second request before its reply has reached the callback, so the wait
    // also needs the manager to be idle.
    ASSERT_TRUE(RunUntil([&] { return peer_.Count() == 2 && !manager_->Busy(); }));
    const auto sent = peer_.Requests();
    EXPECT_EQ(sent[0].body, sent[1].body);
    // Shows that the equal bodies mean reuse: the clock is at least 2.5 seconds past the first
    // timestamp, so a freshly stamped retry would have differed.
    EXPECT_GE(ServerTimeTool::ServerTimeSpanSeconds() - std::stod(sent[0].Field("timestamp")), 2.5);
    ASSERT_EQ(replies.size(), 2u) << "without CallOnceWhenError each failure is reported";
    EXPECT_EQ(replies.all[0].code, 100002);
    EXPECT_EQ(replies.all[1].code, 0);
}

TEST_F(ApiWireTest, LongValuesAndFilesGoAsMultipartAndAFileIsNeverSigned) {
    Replies replies;
    auto request = Plain("charge/form/commit", replies.Callback());
    request->AddParam("note", std::string(300, 'n'));
    request->AddParam("zeta", "z");
    // The explicit length keeps all three bytes; built from the bare literal, the string would end
    // at the leading zero byte and be empty.
    request->AddFile(std::string("\x00\x01\xff", 3));
    request->Post();
    ASSERT_TRUE(RunUntil([&] { return replies.size() == 1; }));
    const Received r = peer_.Requests().at(0);
    EXPECT_TRUE(r.multipart);
    EXPECT_EQ(r.Field("file"), std::string("\x00\x01\xff", 3));
    EXPECT_EQ(r.Field("note"), std::string(300, 'n'));
    EXPECT_EQ(r.Field("signature"), ServerSignature(r.fields, kAuthKey));
}

TEST_F(ApiWireTest, AGetQueryEscapesOnlyAmpersandsAndSignsPictureValuesEscaped) {
    Replies replies;
    auto request = Plain("charge/channel", replies.Callback());
    // Added as b, a, picture_url, file, but expected sorted by name, with the signature placed in
    // front.
    request->AddParam("b", 2);
    request->AddParam("a", "x&y");
    request->AddParam("picture_url", "u&v");
    request->AddParam("file", "f");
    request->Get();
    ASSERT_TRUE(RunUntil([&] { return replies.size() == 1; }));
    const Received r = peer_.Requests().at(0);
    EXPECT_EQ(r.method, "GET");
    const Fields query = SplitPairs(r.rawQuery, false);
    // Four added parameters plus timestamp and signature make six. An unescaped ampersand in a
    // value would split into more, and the indexing below needs all six.
    ASSERT_EQ(query.size(), 6u) << r.rawQuery;
    const std::string t = query[5].second;
    EXPECT_EQ(r.rawQuery, "signature=" + query[0].second +
                              "&a=x%26y&b=2&file=f&picture_url=u%26v&timestamp=" + t);
    // The signature covers "a" unescaped and "picture_url" escaped, and leaves out "file".
    const std::string base = "a=x&y&b=2&picture_url=u%26v&timestamp=" + t + kAuthKey;
    EXPECT_EQ(query[0].second, engine::Digest::Sha1Hex(base));
}

TEST_F(ApiWireTest, ARawJsonBodyKeepsTheOrderOfAddingWithTextValues) {
    Replies replies;
    auto request = Plain("charge/form/commit", replies.Callback());
    // Unlike the query string, which is sorted, this body must keep b ahead of a. The number 2
    // must arrive as the text "2".
    request->AddParam("b", 2);
    request->AddParam("a", "x&y");
    request->UseEncrypt();  // raw JSON; encryption itself stays off in this deployment
    request->Post();
    ASSERT_TRUE(RunUntil([&] { return replies.size() == 1; }));
    const Received r = peer_.Requests().at(0);
    EXPECT_EQ(r.contentType, "application/json");
    const Json body = Json::parse(r.body);
    Keys keys;
    Fields fields;
    for (const auto& [k, v] : body.items()) {
        keys.push_back(k);
        // Stops here on a value that is not text, since reading it as a string on the next line
        // would throw.
        ASSERT_TRUE(v.is_string()) << k;
        fields.emplace_back(k, v.get<std::string>());
    }
    EXPECT_EQ(keys, (Keys{"b", "a", "timestamp", "signature"}));
    EXPECT_EQ(body["signature"], ServerSignature(fields, kAuthKey));
}

TEST_F(ApiWireTest, AnEncryptedBodyOpensToThePlainSignedBody) {
    // Encryption needs both this switch and UseEncrypt on the request.
    config_->isOpenMessageEncrypt = true;
    Replies replies;
    auto request = Plain("charge/form/commit", replies.Callback());
    request->AddParam("order_id", "金币-1");
    request->UseEncrypt();
    request->Post();
    ASSERT_TRUE(RunUntil([&] { return replies.size() == 1; }));
    const Json envelope = Json::parse(peer_.Requests().at(0).body);
    Keys keys;
    for (const auto& [k, v] : envelope.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (Keys{"encrypted", "timestamp", "signature"}));
    // The envelope holds the timestamp as a number while the inner body holds it as text. dump()
    // yields the bare digits, which fit both the signed string and the comparison with the inner
    // value.
    ASSERT_TRUE(envelope["timestamp"].is_number_integer());
    const std::string encrypted = envelope["encrypted"];
    const std::string stamp = envelope["timestamp"].dump();
    EXPECT_EQ(envelope["signature"],
              engine::Digest::Sha1Hex("encrypted=" + encrypted + "&timestamp=" + stamp + kAuthKey));

    // What a server does: inflate, then AES-CBC with the IV in front.
    const std::string sealed = engine::Base64::DecodeOrThrow(
        engine::Zlib::Decompress(engine::Base64::DecodeOrThrow(encrypted)));
    // The first 16 bytes are the IV, one AES block, and everything after them is ciphertext.
    const std::string plain =
        engine::Aes::Decrypt({kMessageKey, sealed.substr(0, 16)}, sealed.substr(16));
    const Json body = Json::parse(plain);
    EXPECT_EQ(body["order_id"], "金币-1");
    EXPECT_EQ(body["timestamp"], stamp);
    Fields fields;
    for (const auto& [k, v] : body.items())
        fields.emplace_back(k, v.get<std::string>());
    // The inner body carries its own signature over the plain fields, separate from the one on the
    // envelope and made with the same key.
    EXPECT_EQ(body["signature"], ServerSignature(fields, kAuthKey));
}

TEST_F(ApiWireTest, ABodyThatCannotBeEncryptedIsNeverSentAndEndsItsRequest) {
    config_->isOpenMessageEncrypt = true;
    config_->messageEncryptKey = "fifteen-bytes!!";
    OverlayLog overlay;
    Replies replies;
    auto request = Plain("charge/form/commit", replies.Callback());
    request->waitName = "DepositInfoUI";
    request->repeat = 3;
    request->UseEncrypt();
    request->Post();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(peer_.Count(), 0u);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies.all[0].code, 100000);
    EXPECT_EQ(replies.all[0].error.rfind("[charge/form/commit]: error=", 0), 0u);
    EXPECT_EQ(overlay.calls, (Keys{"hide DepositInfoUI"}));
    EXPECT_FALSE(ApiHttpManager::uniqueAPIs().contains("charge/form/commit"));
}
