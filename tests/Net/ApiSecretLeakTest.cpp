/*
 * Runs requests through the real transport with known keys and card numbers planted in the
 * configuration and the replies, then searches the captured log for them. The cycles cover GET,
 * POST and encrypted bodies, an error status and a late reply, and one last request has an
 * unusable key. All of them write into the same capture, which is searched once at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ApiPeer.h"
#include "Net/Api/HttpRequest.h"

using namespace apitest;

namespace {

class ApiSecretLeakTest : public ApiFixture {};

}  // namespace

// Whole request cycles of every body form, success and failure, with known keys: no captured
// line may carry a key, and no reply's card data may reach the log.
TEST_F(ApiSecretLeakTest, NoLogLineCarriesAKeyOrACardNumber) {
    config_->isOpenMessageEncrypt = true;
    config_->payCenterAppKey = "pc-app-key-9f8e7d";
    config_->payCenterAppSecret = "pc-app-secret-0123456789abcdef";
    // The planted card data comes back by three routes: a message with nested data, the body of a
    // 500 reply, and an error text.
    peer_.OnJson("charge/mall",
                 R"({"code":1102,"message":"card 4111111111111111","data":{"cvc":"987"}})");
    peer_.OnJson("kyc/info", R"({"card_number":"5555555555554444"})", 500);
    peer_.OnJson("charge/channel", R"({"code":1000,"error":"378282246310005"})");
    engine::Log::Capture capture;
    ScaleTimeOuts(0.04);
    peer_.On("kyc/status", [](const Received&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        res.set_content("{}", "application/json");
    });

    struct Cycle {
        const char* api;
        bool get, raw;
    };
    // The get flag selects GET over POST, and raw sends the body encrypted with the message key.
    for (const Cycle c : {Cycle{"charge/mall", false, false}, Cycle{"charge/channel", true, false},
                          Cycle{"charge/form/commit", false, true}, Cycle{"kyc/info", false, false},
                          Cycle{"kyc/status", false, false}}) {
        auto request = std::make_shared<HttpRequest>([](const Response&) {});
        request->api = c.api;
        request->AddParam("card_hint", "x");
        request->repeat = 2;
        request->repeatSpace = 0;
        if (c.raw)
            request->UseEncrypt();
        c.get ? request->Get() : request->Post();
        ASSERT_TRUE(Settle()) << c.api;
    }
    // This key has 14 characters where the fixture's has 16. It is also listed among the secrets,
    // so an error line about the key must not quote it.
    config_->messageEncryptKey = "bad-length-key";
    auto unsent = std::make_shared<HttpRequest>([](const Response&) {});
    unsent->api = "charge/form/commit";
    unsent->UseEncrypt();
    unsent->Post();
    ASSERT_TRUE(Settle());

    // With an empty capture every search below would pass without showing anything.
    ASSERT_GT(capture.Lines().size(), 10u) << "the cycles log their requests and replies";
    const std::string secrets[] = {kAuthKey, kMessageKey, "bad-length-key", "pc-app-key-9f8e7d",
                                   "pc-app-secret-0123456789abcdef"};
    // The short code is searched with its quotes, so the digits 987 inside some other number do
    // not count as a match.
    const std::string cards[] = {"4111111111111111", "5555555555554444", "378282246310005",
                                 "\"987\""};
    for (const auto& line : capture.Lines()) {
        for (const auto& secret : secrets)
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
        for (const auto& card : cards)
            EXPECT_EQ(line.text.find(card), std::string::npos) << line.text;
    }
    // Masking keeps the last four digits, so 4111111111111111 is logged ending in ****1111.
    EXPECT_TRUE(capture.Contains("****1111")) << "the reply itself is still logged, masked";
}
