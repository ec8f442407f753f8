/*
 * Gives the network tests a real HTTP server and a client engine that talks to it. ApiPeer records
 * each request below /api/ as a Received and answers with the reply registered for its path, while
 * ApiFixture builds an engine whose pay-centre address is that peer. A test registers replies,
 * posts a request, calls Settle to run frames until the transport is idle, and then compares what
 * the peer received with what Replies and OverlayLog collected. The peer's handlers run on server
 * threads, so its lists are shared under a mutex.
 */
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Crypto/Digest.h"
#include "Engine/Http/HttpService.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Settings/SettingsStore.h"
#include "Net/Api/ApiHttpManager.h"
#include "Net/Api/ServerTimeTool.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/TransportContext.h"
#include "Support/RunUntil.h"
#include "Support/TempDir.h"
#include "Support/TestServer.h"

// A game backend on 127.0.0.1 that reads requests as a real server would: from the bytes that
// arrived, never from the client's own strings.
namespace apitest {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Undoes form encoding: "a%26b+c" becomes "a&b c". A '%' with fewer than two characters after it
// is copied as it stands.
inline std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Cuts at '&' before decoding, so an encoded "%26" inside a value does not split it. "a=1&b" gives
// (a, 1) and (b, empty); an empty text gives no fields, while a trailing '&' adds one empty pair.
inline Fields SplitPairs(const std::string& text, bool decode) {
    Fields fields;
    size_t at = 0;
    while (at <= text.size() && !text.empty()) {
        size_t end = text.find('&', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(at, end - at);
        const size_t eq = pair.find('=');
        // Without '=' eq is npos, and substr(0, npos) takes the whole pair as the key.
        std::string key = pair.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
        fields.emplace_back(decode ? PercentDecode(key) : key,
                            decode ? PercentDecode(value) : value);
        // After the last pair end is text.size(), so this steps one past it and ends the loop.
        at = end + 1;
    }
    return fields;
}

struct Received {
    std::string method;
    std::string path;
    std::string rawQuery;
    std::string body;
    std::string contentType;
    httplib::Headers headers;
    // The form fields as they arrived (URL-encoded order, or the multipart parts).
    Fields fields;
    bool multipart = false;

    // Returns the first match when a key is repeated. An absent key and an empty value both give
    // "", so use Keys to tell them apart.
    std::string Field(const std::string& key) const {
        for (const auto& [k, v] : fields)
            if (k == key)
                return v;
        return {};
    }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const auto& f : fields)
            keys.push_back(f.first);
        return keys;
    }
};

// The signature a server computes from the fields it received.
inline std::string ServerSignature(Fields fields, const std::string& authKey) {
    // Sorting by key makes the result independent of sending order, and the stable sort keeps
    // repeated keys as they arrived. Fields b=2 and a=1 are hashed as "a=1&b=2" with the key
    // appended directly, without a separator.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string base;
    for (const auto& [key, value] : fields) {
        // The signature cannot cover itself, and the content of a file part is not signed.
        if (key == "signature" || key == "file")
            continue;
        base += (base.empty() ? "" : "&") + key + "=" + value;
    }
    return engine::Digest::Sha1Hex(base + authKey);
}

class ApiPeer {
  public:
    using Reply = std::function<void(const Received&, httplib::Response&)>;

    ApiPeer() {
        // Any answers every HTTP method, so GET and POST share one handler and r.method tells them
        // apart. The handler captures this, which is why the peer can be neither copied nor
        // assigned.
        server_.Any(R"(/api/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            Handle(req, res);
        });
        server_.Start();
    }
    ApiPeer(const ApiPeer&) = delete;
    ApiPeer& operator=(const ApiPeer&) = delete;

    std::string BaseUrl() const { return server_.BaseUrl(); }
    // Replies for a path below /api/; a path without one answers {"code":0}.
    void On(const std::string& api, Reply reply) {
        // Replies may be registered or replaced while the server is already answering on its own
        // threads.
        std::lock_guard lock(mutex_);
        replies_[api] = std::move(reply);
    }
    void OnJson(const std::string& api, const std::string& json, int status = 200) {
        // The text and status are captured by value, because the reply runs long after the
        // caller's arguments are gone.
        On(api, [json, status](const Received&, httplib::Response& res) {
            res.status = status;
            res.set_content(json, "application/json");
        });
    }
    // Returns a copy made under the lock, so the caller can read it while further requests arrive.
    std::vector<Received> Requests() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    size_t Count() const { return Requests().size(); }

  private:
    void Handle(const httplib::Request& req, httplib::Response& res) {
        Received r;
        r.method = req.method;
        // "/api/charge/mall" is stored as "charge/mall", the form in which On takes its paths.
        r.path = req.path.substr(std::string("/api/").size());
        const size_t q = req.target.find('?');
        r.rawQuery = q == std::string::npos ? "" : req.target.substr(q + 1);
        r.body = req.body;
        r.contentType = req.get_header_value("Content-Type");
        r.headers = req.headers;
        // Only the two form types fill fields; for another content type, or a GET without one, a
        // test reads body or rawQuery instead.
        if (r.contentType.starts_with("multipart/form-data")) {
            r.multipart = true;
            for (const auto& [name, part] : req.files)
                r.fields.emplace_back(name, part.content);
        } else if (r.contentType.starts_with("application/x-www-form-urlencoded")) {
            r.fields = SplitPairs(req.body, true);
        }
        // The reply is copied under the lock but run after it is released, so one that sleeps does
        // not hold up other requests, On or Requests.
        Reply reply;
        {
            std::lock_guard lock(mutex_);
            // Recorded before the answer goes out, so a client that has its reply can count on
            // finding the request here.
            received_.push_back(r);
            auto it = replies_.find(r.path);
            if (it != replies_.end())
                reply = it->second;
        }
        if (reply)
            reply(r, res);
        else
            res.set_content(R"({"code":0})", "application/json");
    }

    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::vector<Received> received_;
    // Last, so it stops (and no handler runs) before the members above go.
    TestServer server_;
};

// What the current engine's waiting-overlay hook was told, in order ("show NAME", "hide NAME").
struct OverlayLog {
    std::vector<std::string> calls;
    // The hooks hold this object's address, and a later OverlayLog replaces them, so keep one at a
    // time and let it end while the same engine is current.
    OverlayLog() {
        WaitOverlayHook& hook = TransportContext::Current().overlay;
        hook.show = [this](const std::string& name, engine::GameObject*, const std::string&) {
            calls.push_back("show " + name);
        };
        hook.hide = [this](const std::string& name) { calls.push_back("hide " + name); };
    }
    ~OverlayLog() { TransportContext::Current().overlay = {}; }
    OverlayLog(const OverlayLog&) = delete;
    OverlayLog& operator=(const OverlayLog&) = delete;
};

// The payment configuration and the game-backend transport in an engine of their own, talking
// to an ApiPeer.
class ApiFixture : public ::testing::Test {
  protected:
    static constexpr const char* kAuthKey = "auth-K3y-for-signing";
    static constexpr const char* kMessageKey = "0123456789abcdef";

    void SetUp() override {
        engine::Log::SetEcho(false);
        store_ = std::make_unique<engine::SettingsStore>(dir_.path() / "settings.db");
        engine_ = std::make_unique<engine::Engine>();
        engine::Settings::Bind(*engine_, store_.get());
        engine::GameObject* object = engine_->CreateObject("FunctionDefine");
        // The object stays inactive until the configuration fields are filled, so nothing that the
        // component does on activation sees them empty.
        object->SetActive(false);
        config_ = object->AddComponent<FunctionDefine>();
        config_->payCenterUrl = peer_.BaseUrl();
        config_->authKey = kAuthKey;
        config_->messageEncryptKey = kMessageKey;
        object->SetActive(true);
        manager_ = engine_->CreateObject("ApiHttpManager")->AddComponent<ApiHttpManager>();
        engine_->Frame();
    }
    void TearDown() override {
        // The engine goes first, because the settings bound to it use the store through a plain
        // pointer.
        engine_.reset();
        store_.reset();
    }

    bool RunUntil(const std::function<bool()>& done) {
        // The leading :: selects the free helper, as this member hides its name. The wait is
        // limited to five seconds, so a stuck transport fails the test instead of hanging it.
        return ::RunUntil(*engine_, done, std::chrono::seconds(5));
    }
    // Every exchange of this engine's game-backend transport waits scale times its time-out.
    void ScaleTimeOuts(double scale) {
        TransportContext::Of(*engine_).gameBackend.timeoutScale = scale;
    }
    // Until the transport has nothing left to do.
    bool Settle() {
        return RunUntil([this] { return !manager_->Busy(); });
    }

    ApiPeer peer_;
    TempDir dir_{"net-api"};
    std::unique_ptr<engine::SettingsStore> store_;
    std::unique_ptr<engine::Engine> engine_;
    // Both components belong to the engine, so these pointers are valid only between SetUp and
    // TearDown.
    FunctionDefine* config_ = nullptr;
    ApiHttpManager* manager_ = nullptr;
};

// Collects the replies a callback receives.
struct Replies {
    struct Reply {
        int code;
        std::string error;
        // The record the path's parser made, serialised.
        Json record;
    };
    std::vector<Reply> all;
    // The callback keeps a pointer to this object, so it must outlive each request it was given
    // to. Calls are appended in order, which lets a test count retries by size.
    delegate_OnResult Callback() {
        return [this](const Response& r) {
            all.push_back({r.code, r.error, Json::parse(r.ToJson())});
        };
    }
    size_t size() const { return all.size(); }
};

}  // namespace apitest
