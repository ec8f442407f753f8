#pragma once

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/Digest.h"
#include "Support/TestServer.h"

// A pay center on 127.0.0.1 that reads requests as the real one would: from the bytes on the
// wire. It records every hit, can hold answers back (a server that never answers, as far as a
// client with a short time-out can tell), and answers with a chosen status and body.
class PayCenterPeer {
  public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    struct Hit {
        std::string method;
        std::string path;
        std::string query;
        std::string body;
        std::string contentType;
        httplib::Headers headers;
    };

    PayCenterPeer() {
        server_.library().set_tcp_nodelay(true);
        server_.Any(".*", [this](const httplib::Request&, httplib::Response& res) { Handle(res); });
        server_.Start();
    }
    ~PayCenterPeer() { Release(); }
    PayCenterPeer(const PayCenterPeer&) = delete;
    PayCenterPeer& operator=(const PayCenterPeer&) = delete;

    std::string BaseUrl() const { return server_.BaseUrl(); }

    // The first `count` hits wait until Release (or a bound the test never reaches).
    void HoldFirst(int count) {
        {
            std::lock_guard lock(mutex_);
            hold_ = count;
        }
        server_.Hold();
    }
    void Release() { server_.Release(); }
    void Answer(int status, std::string body) {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }
    std::vector<Hit> Hits() const {
        std::vector<Hit> hits;
        for (const TestServer::Hit& hit : server_.Hits()) {
            const size_t q = hit.target.find('?');
            const auto type = hit.headers.find("Content-Type");
            hits.push_back({hit.method, hit.target.substr(0, q),
                            q == std::string::npos ? "" : hit.target.substr(q + 1), hit.body,
                            type == hit.headers.end() ? "" : type->second, hit.headers});
        }
        return hits;
    }
    size_t HitCount() const { return server_.HitCount(); }

    // name=value pairs in the order they arrived, percent-decoded ("+" is a space in forms).
    static Pairs Decode(const std::string& encoded, bool plusIsSpace) {
        Pairs pairs;
        size_t start = 0;
        while (start <= encoded.size() && !encoded.empty()) {
            size_t end = encoded.find('&', start);
            if (end == std::string::npos)
                end = encoded.size();
            const std::string item = encoded.substr(start, end - start);
            const size_t eq = item.find('=');
            pairs.emplace_back(Unescape(item.substr(0, eq), plusIsSpace),
                               eq == std::string::npos
                                   ? std::string()
                                   : Unescape(item.substr(eq + 1), plusIsSpace));
            start = end + 1;
        }
        return pairs;
    }
    static std::vector<std::string> Keys(const Pairs& pairs) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : pairs)
            keys.push_back(key);
        return keys;
    }
    static std::string Value(const Pairs& pairs, const std::string& key) {
        for (const auto& [k, v] : pairs)
            if (k == key)
                return v;
        return "<absent>";
    }
    // The pay center's signature over what arrived: every entry but the signature, sorted by
    // key, each as Base64(key) Base64(value) "&", then the app secret, through MD5.
    static std::string SignatureOf(Pairs pairs, const std::string& secret) {
        std::erase_if(pairs, [](const auto& p) { return p.first == "signature"; });
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string base;
        for (const auto& [key, value] : pairs)
            base += engine::Base64::Encode(key) + engine::Base64::Encode(value) + "&";
        return engine::Digest::Md5Hex(base + secret);
    }

  private:
    static std::string Unescape(const std::string& text, bool plusIsSpace) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '+' && plusIsSpace) {
                out.push_back(' ');
            } else if (text[i] == '%' && i + 2 < text.size()) {
                out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
                i += 2;
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    }

    void Handle(httplib::Response& res) {
        bool hold = false;
        {
            std::lock_guard lock(mutex_);
            hold = hold_ > 0;
            hold_ -= hold;
        }
        if (hold)
            server_.AwaitRelease(std::chrono::seconds(10));
        std::lock_guard lock(mutex_);
        res.status = status_;
        res.set_content(body_, "application/json");
    }

    std::mutex mutex_;
    int hold_ = 0;
    int status_ = 200;
    std::string body_ = R"({"info":"","status":1,"data":{}})";
    // Last, so it stops (and no handler runs) before the members above go.
    TestServer server_;
};
