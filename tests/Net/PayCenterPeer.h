#pragma once

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/Digest.h"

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
        server_.set_tcp_nodelay(true);
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            Handle(req, res);
        };
        server_.Get(".*", handle);
        server_.Post(".*", handle);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PayCenterPeer() {
        Release();
        server_.stop();
        thread_.join();
    }
    PayCenterPeer(const PayCenterPeer&) = delete;
    PayCenterPeer& operator=(const PayCenterPeer&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // The first `count` hits wait until Release (or a bound the test never reaches).
    void HoldFirst(int count) {
        std::lock_guard lock(mutex_);
        hold_ = count;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }
    void Answer(int status, std::string body) {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }
    std::vector<Hit> Hits() {
        std::lock_guard lock(mutex_);
        return hits_;
    }
    size_t HitCount() {
        std::lock_guard lock(mutex_);
        return hits_.size();
    }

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

    void Handle(const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        const std::string& target = req.target;
        const size_t q = target.find('?');
        hits_.push_back({req.method, target.substr(0, q),
                         q == std::string::npos ? "" : target.substr(q + 1), req.body,
                         req.get_header_value("Content-Type"), req.headers});
        if (hold_ > 0) {
            --hold_;
            wake_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
        }
        res.status = status_;
        res.set_content(body_, "application/json");
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    int hold_ = 0;
    int status_ = 200;
    std::string body_ = R"({"info":"","status":1,"data":{}})";
    std::vector<Hit> hits_;
};
