/*
 * Signs and sends requests to a sandbox server that SetUp() starts on the test's scratch folder. A
 * test builds a list of pairs, helpers add the timestamp and the signature, and the list goes out
 * as a form body or a query string; Json() turns the answer into something to compare. Server and
 * signing helpers share keys_, and both the server's clock and the timestamps read now_. The
 * request deadline is handed over only in Start(), so a changed deadline counts from the next
 * Start() on.
 */
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/Digest.h"
#include "Sandbox/FaultList.h"
#include "Sandbox/OrderStore.h"
#include "Sandbox/SandboxServer.h"
#include "Support/ScratchFolder.h"

namespace sandbox_test {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The tests' own signing, written from the wire rules and not from the clients' code, so that
// one mistake shared by a client and the sandbox cannot hide.
inline std::string SignBackend(Pairs params, const std::string& authKey) {
    // Pairs compare by key and then by value. With distinct keys that is plain key order, but a
    // repeated key would be ordered by value here, while the sandbox's signatures keep the order
    // of arrival, so a signed list should not repeat a key.
    std::sort(params.begin(), params.end());
    std::string base;
    for (const auto& [k, v] : params)
        base += (base.empty() ? "" : "&") + k + "=" + v;
    return engine::Digest::Sha1Hex(base + authKey);
}

// Each pair, the last one too, ends in "&", and nothing stands between the encoded key and value:
// a=1 with the secret "s" signs the text "YQ==MQ==&s".
inline std::string SignPayCenter(Pairs params, const std::string& secret) {
    std::sort(params.begin(), params.end());
    std::string base;
    for (const auto& [k, v] : params)
        base += engine::Base64::Encode(k) + engine::Base64::Encode(v) + "&";
    return engine::Digest::Md5Hex(base + secret);
}

inline std::string FormEscape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // The loop takes unsigned chars because isalnum is undefined for negative values, which
        // bytes above 127 would be as signed chars. A space becomes %20, not a plus sign.
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

inline std::string FormBody(const Pairs& params) {
    std::string body;
    for (const auto& [k, v] : params)
        body += (body.empty() ? "" : "&") + FormEscape(k) + "=" + FormEscape(v);
    return body;
}

// A failed exchange gives JSON null and an unreadable body a discarded value; parsing throws in
// neither case.
inline nlohmann::json Json(const httplib::Result& result) {
    if (!result)
        return nullptr;
    return nlohmann::json::parse(result->body, nullptr, false);
}

// A sandbox on an ephemeral port in a scratch folder, with fixed keys and a clock the test sets.
class SandboxTest : public ScratchFolderTest<> {
  protected:
    SandboxTest() : ScratchFolderTest("sandbox-test") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        Start();
    }
    void TearDown() override {
        server_.reset();
        ScratchFolderTest::TearDown();
    }

    // Also serves as a restart on the same folder, keys and clock. The old server is gone before
    // the new one opens the folder, and the client is rebuilt because port 0 may give another
    // port. Faults from an earlier call are not kept.
    void Start(std::vector<std::string> faults = {}) {
        server_.reset();
        // The clock holds its own share of the atomic, so it does not depend on the fixture
        // object. A test can move the time while the server's threads read it.
        auto now = now_;
        server_ = std::make_unique<sandbox::SandboxServer>(
            sandbox::SandboxServer::Options{.dataDir = folder_,
                                            .keys = keys_,
                                            .port = 0,
                                            .clock = [now] { return now->load(); },
                                            .faults = std::move(faults),
                                            .requestDeadline = requestDeadline_});
        client_ = std::make_unique<httplib::Client>(server_->BaseUrl());
        client_->set_read_timeout(5, 0);
        // Paths and queries go out exactly as a test writes them.
        client_->set_url_encode(false);
    }

    long long Now() const { return static_cast<long long>(now_->load()); }

    // Game backend: a signed form POST to /api/PATH.
    httplib::Result Backend(const std::string& api, Pairs params, bool addTimestamp = true) {
        if (addTimestamp)
            params.emplace_back("timestamp", std::to_string(Now()));
        // Added last: the signature covers the timestamp but not itself.
        params.emplace_back("signature", SignBackend(params, keys_.authKey));
        return client_->Post("/api/" + api, FormBody(params), "application/x-www-form-urlencoded");
    }

    // Pay center: the three common parameters, the given ones, a timestamp and the signature.
    Pairs PayCenterParams(Pairs params, const std::string& nonce = "") {
        Pairs all = {{"nonce", nonce.empty() ? NextNonce() : nonce},
                     {"app_key", keys_.appKey},
                     {"app_user_id", "12345"}};
        all.insert(all.end(), params.begin(), params.end());
        all.emplace_back("timestamp", std::to_string(Now()));
        return all;
    }
    httplib::Result PayCenterPost(const std::string& api, Pairs params) {
        params.emplace_back("signature", SignPayCenter(params, keys_.appSecret));
        return client_->Post("/api/v1/" + api, FormBody(params),
                             "application/x-www-form-urlencoded");
    }
    httplib::Result PayCenterGet(const std::string& api, Pairs params) {
        // The signature covers the raw values, and they enter the query unescaped, so a value must
        // already be fit for a URL.
        std::string query = "signature=" + SignPayCenter(params, keys_.appSecret);
        for (const auto& [k, v] : params)
            query += "&" + k + "=" + v;
        return client_->Get("/api/v1/" + api + "?" + query);
    }
    std::string NextNonce() { return "nonce" + std::to_string(++nonces_); }

    Pairs PaypalOrder(const std::string& appOrderId, const std::string& amount = "5") {
        return {{"app_order_id", appOrderId},
                {"amount", amount},
                {"callback_url", "http://"},
                {"currency", "USD"}};
    }
    Pairs CardOrder(const std::string& appOrderId, const std::string& number) {
        Pairs p = PaypalOrder(appOrderId);
        p.insert(p.end(), {{"country", "US"},
                           {"card_number", number},
                           {"cvc", "737"},
                           {"year", "2030"},
                           {"month", "12"},
                           {"first_name", "Ada"},
                           {"last_name", "Lovelace"},
                           {"email", "ada@example.com"},
                           {"white_list", ""}});
        return p;
    }

    nlohmann::json Query(const std::string& orderNo) {
        return Json(PayCenterGet("client/orders/query", PayCenterParams({{"order_no", orderNo}})));
    }
    // Reads the server's order store directly, not over HTTP; -1 means there is no such order.
    int StateOf(const std::string& orderNo) {
        auto order = server_->Orders().FindByOrderNo(orderNo);
        return order ? static_cast<int>(order->state) : -1;
    }

    sandbox::Keys keys_{"test-app-key", "0123456789abcdef0123456789abcdef", "test-auth-key",
                        "fedcba9876543210"};
    // 2026-01-01 00:00:00 UTC, the start of a seeded run.
    std::shared_ptr<std::atomic<double>> now_ = std::make_shared<std::atomic<double>>(1767225600.0);
    std::chrono::milliseconds requestDeadline_{10'000};
    std::unique_ptr<sandbox::SandboxServer> server_;
    std::unique_ptr<httplib::Client> client_;
    int nonces_ = 0;
};

}  // namespace sandbox_test
