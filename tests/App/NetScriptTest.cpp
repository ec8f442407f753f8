/*
 * Runs the headless game on short scripts of send and settle commands, then checks what it printed
 * and what reached a local server. Each run reads a deployment.json whose payCenterUrl is that
 * server's address, so the server must be listening before the file is written. ApiPeer gives
 * canned JSON where the printed reply matters. HangUpPeer notes arrivals and drops or answers each
 * request as a callback decides, where the spacing or content of retries matters. Its arrivals are
 * read after RunGame returns.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "App/ProcessRun.h"
#include "Net/ApiPeer.h"
#include "Support/SocketRead.h"
#include "Support/TempDir.h"

using apitest::ApiPeer;

namespace {

// Goes into the deployment file and into the signature the test computes itself, so both sides
// must use this one constant.
constexpr const char* kAuthKey = "script-auth-key";

// Runs a script against a game whose deployment points at the peer.
ProcessResult RunAgainst(const ApiPeer& peer, const std::string& script) {
    TempDir data;
    const auto file = data.path() / "deployment.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the game reads it. The pieces are joined without JSON escaping, so the address
    // and key must hold no quotes or backslashes.
    std::ofstream(file) << R"({"payCenterUrl":")" << peer.BaseUrl() << R"(","authKey":")"
                        << kAuthKey << R"("})";
    return RunGame({"--headless", "--data-dir", (data.path() / "d").string(), "--deployment",
                    file.string(), "--script", "-"},
                   script);
}

}  // namespace

TEST(NetScript, SendPrintsTheTypedReplyAndSettleWaitsForIt) {
    ApiPeer peer;
    peer.OnJson("charge/create/", R"({"code":0,"data":{"order_id":"paypal_1","url":"u"}})");
    const auto run = RunAgainst(peer,
                                "send ChargeCreateRequest - paypal 7\n"
                                "send ChargeCreateRequest - paypal 7\n"
                                "settle 10\n"
                                "settle\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = run.OutLines();
    // Four commands give three lines: the reply that arrives during the first settle, then one
    // line for each settle. The second send adds none.
    ASSERT_EQ(lines.size(), 3u) << run.out;
    const Json reply = Json::parse(lines[0]);
    EXPECT_EQ(reply["send"], "ChargeCreateRequest");
    EXPECT_EQ(reply["api"], "charge/create/");
    EXPECT_EQ(reply["result"]["code"], 0);
    EXPECT_EQ(reply["result"]["data"]["order_id"], "paypal_1");
    EXPECT_EQ(Json::parse(lines[1])["settle"], true);
    EXPECT_GT(Json::parse(lines[1])["frames"].get<int>(), 0);
    // Compared as raw text, so the key order and the lack of spaces count too.
    EXPECT_EQ(lines[2], R"({"settle":true,"frames":0})") << "nothing left to wait for";
    ASSERT_EQ(peer.Count(), 1u) << "the second send found its path in flight";
    const auto sent = peer.Requests()[0];
    // Recomputed from the fields that arrived, so a field changed after signing would fail here.
    EXPECT_EQ(sent.Field("signature"), apitest::ServerSignature(sent.fields, kAuthKey));
}

TEST(NetScript, ASwallowedReplyPrintsNothingAndBadArgumentsStopTheScript) {
    ApiPeer peer;
    peer.OnJson("kyc/status", R"({"code":1129})");
    const auto quiet = RunAgainst(peer, "send KYCStatusRequest basic\nsettle 10\n");
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    ASSERT_EQ(quiet.OutLines().size(), 1u) << quiet.out;
    EXPECT_EQ(Json::parse(quiet.OutLines()[0])["settle"], true);

    struct Case {
        const char* line;
        const char* says;
    };
    // Each bad line gets a game of its own, because the first error ends the script. The second
    // string is only a fragment expected in the error output.
    for (const Case c :
         {Case{"send ChargeCreateRequest - paypal seven", "INT"},
          Case{"send ChargeCreateRequest - paypal", "TEXT TEXT INT"},
          Case{"send NoSuchRequest", "unknown request class"}, Case{"settle soon", "settle [S]"}}) {
        const auto run = RunAgainst(peer, std::string(c.line) + "\n");
        EXPECT_EQ(run.status, 2) << c.line;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

namespace {

// A server on 127.0.0.1 that notes when each request arrived and what it asked, and answers as
// `decide` says: with a text, or by hanging up without a word after the pause it gives (a
// dropped exchange, which the clients retry). Anything outside /api/ (the reachability check)
// gets an empty 200.
class HangUpPeer {
  public:
    // The steady time measures gaps between requests and cannot jump; the wall time is there to
    // compare with timestamps the game sends.
    struct Arrival {
        std::chrono::steady_clock::time_point at;
        double wallSeconds;
        std::string target;
    };
    // The defaults describe a request dropped at once; body matters only when hangUp is false.
    struct Decision {
        bool hangUp = true;
        double pauseSeconds = 0;
        std::string body;
    };
    using Decide = std::function<Decision(int apiRequest, const std::string& target)>;

    // The port is left at zero, so the system picks a free one and getsockname reads it back. The
    // thread starts last, once the socket listens and the port is known. The callback runs on that
    // thread, not on the test's.
    explicit HangUpPeer(Decide decide) : decide_(std::move(decide)) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fd_, 16), 0);
        EXPECT_EQ(getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // The thread must end before the socket closes, or it could poll a descriptor that is closed
    // or already reused. Joining may take one poll timeout, or the rest of a pause in progress.
    ~HangUpPeer() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    HangUpPeer(const HangUpPeer&) = delete;
    HangUpPeer& operator=(const HangUpPeer&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Returns a copy taken under the lock, so the caller can read it while the server adds more.
    std::vector<Arrival> Arrivals() const {
        std::lock_guard lock(mutex_);
        return arrivals_;
    }

  private:
    void Serve() {
        int apiRequests = 0;
        while (!stop_) {
            pollfd waiting{fd_, POLLIN, 0};
            // The 50 ms limit lets the loop notice stop_ even when no client connects.
            if (poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const std::string target = ReadTarget(client);
            // Requests outside /api/ are neither recorded nor numbered, so a reachability check
            // cannot shift the attempt count.
            if (!target.starts_with("/api/")) {
                Reply(client, "");
            } else {
                {
                    // Recorded before the pause, so the time is that of arrival, not of the
                    // answer. The lock is released first, so a long pause does not block
                    // Arrivals().
                    std::lock_guard lock(mutex_);
                    arrivals_.push_back({std::chrono::steady_clock::now(), WallSeconds(), target});
                }
                const Decision decision = decide_(apiRequests++, target);
                // One thread serves everyone, so a pause also holds up later connections, whose
                // arrival is noted only once they are accepted.
                std::this_thread::sleep_for(std::chrono::duration<double>(decision.pauseSeconds));
                if (!decision.hangUp)
                    Reply(client, decision.body);
            }
            // Without a reply before it, this close is the dropped exchange the client sees.
            close(client);
        }
    }
    static double WallSeconds() {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    // The request's target, once its head has come (these requests have no body that matters).
    static std::string ReadTarget(int client) {
        const std::string head = test_support::ReadRequestHead(client, 2000);
        // For "GET /api/x HTTP/1.1" the target starts at 4 and the next space is at 10, giving the
        // six characters "/api/x". With an empty head, npos + 1 wraps to 0 and the target is
        // empty, so it counts as outside /api/.
        const size_t start = head.find(' ') + 1;
        return head.substr(start, head.find(' ', start) - start);
    }
    static void Reply(int client, const std::string& body) {
        const std::string reply =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
            "Content-Length: " +
            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        (void)!write(client, reply.data(), reply.size());
    }

    Decide decide_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Arrival> arrivals_;
    std::thread thread_;
};

double SecondsBetween(const HangUpPeer::Arrival& a, const HangUpPeer::Arrival& b) {
    return std::chrono::duration<double>(b.at - a.at).count();
}

}  // namespace

// While `settle` waits on the network the game's clock keeps to the real one: retries a second
// apart reach the server a second apart, not a frame apart.
TEST(NetScript, RetriesMeantASecondApartArriveASecondApart) {
    // Every attempt is dropped without a pause, so the gaps measured are the client's own.
    HangUpPeer peer([](int, const std::string&) { return HangUpPeer::Decision{}; });
    TempDir data;
    const auto file = data.path() / "deployment.json";
    std::ofstream(file) << R"({"payCenterUrl":")" << peer.BaseUrl() << R"(","authKey":")"
                        << kAuthKey << R"("})";
    const auto run = RunGame({"--headless", "--data-dir", (data.path() / "d").string(),
                              "--deployment", file.string(), "--script", "-"},
                             "send KYCOptionalGetRewardRequest basic\nsettle 20\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto arrivals = peer.Arrivals();
    ASSERT_EQ(arrivals.size(), 3u) << "three attempts";
    for (size_t i = 1; i < arrivals.size(); ++i) {
        EXPECT_GE(SecondsBetween(arrivals[i - 1], arrivals[i]), 0.8) << i;
        EXPECT_LE(SecondsBetween(arrivals[i - 1], arrivals[i]), 5.0) << i;
    }
}

// An order query the pay center drops after holding it for seconds is asked again with a
// fresh timestamp: near the wall clock a real server checks it against, not hours ahead.
TEST(NetScript, APayCenterRetryAfterALongWaitCarriesATimestampNearTheWallClock) {
    HangUpPeer peer([](int n, const std::string&) {
        // Only request 0 is held for three seconds and dropped; the next gets an answer, which
        // ends the retries at two arrivals.
        return n == 0 ? HangUpPeer::Decision{true, 3.0, ""}
                      : HangUpPeer::Decision{false, 0, R"({"status":1,"data":{"status":3}})"};
    });
    TempDir data;
    const auto file = data.path() / "deployment.json";
    nlohmann::json settings = {{"payCenterUrl", peer.BaseUrl()},
                               {"payCenterAppKey", "pc-app-key-5e1d"},
                               {"payCenterAppSecret", "pc-secret-77aa90"},
                               {"authKey", kAuthKey},
                               {"messageEncryptKey", "msg-key-0f9e8d7c"}};
    std::ofstream(file) << settings.dump();
    const auto run = RunGame({"--headless", "--data-dir", (data.path() / "d").string(),
                              "--deployment", file.string(), "--script", "-"},
                             "send QueryOrderRequest PC-9\nsettle 30\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto arrivals = peer.Arrivals();
    ASSERT_EQ(arrivals.size(), 2u) << run.err;
    const std::string& target = arrivals[1].target;
    const size_t at = target.find("timestamp=");
    ASSERT_NE(at, std::string::npos) << target;
    // Skips the ten characters of "timestamp="; stod then stops at the first character that is not
    // part of a number, such as the next "&".
    const double timestamp = std::stod(target.substr(at + 10));
    // Compared with the arrival of the second request itself, so the three seconds of holding do
    // not count towards the tolerance.
    EXPECT_NEAR(timestamp, arrivals[1].wallSeconds, 5.0) << target;
}
