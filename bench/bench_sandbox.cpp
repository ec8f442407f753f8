// The sandbox under load and at start: signed order queries from 8 concurrent loopback clients
// (throughput and latency percentiles, and as a ratio to the bare server library answering a
// fixed text), plain requests while slow callers hang on, and what the embedded sandbox adds to
// the game's start in time and in resident memory.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <latch>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "App/GameHost.h"
#include "Engine/Core/Log.h"
#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/Digest.h"
#include "Sandbox/OrderStore.h"
#include "Sandbox/SandboxKeys.h"
#include "Sandbox/SandboxServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path ScratchFolder() {
    // mkdtemp writes the final name into the string's own buffer, so the returned pattern is by
    // then the real folder; a failure throws before a benchmark can use a folder that does not
    // exist.
    std::string pattern = (fs::temp_directory_path() / "bench-sandbox-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

// Signed the way the pay center's wire asks, written here and not taken from a client.
std::string SignedQuery(const sandbox::Keys& keys, const std::string& orderNo,
                        const std::string& nonce) {
    const std::string ts = std::to_string(static_cast<long long>(sandbox::SystemSeconds()));
    // The pairs are listed in alphabetical order of name, and the loop below signs them in just
    // this order without sorting. A new parameter has to go in at its sorted place.
    std::vector<std::pair<std::string, std::string>> params = {{"app_key", keys.appKey},
                                                               {"app_user_id", "1"},
                                                               {"nonce", nonce},
                                                               {"order_no", orderNo},
                                                               {"timestamp", ts}};
    std::string base, query;
    for (const auto& [k, v] : params) {
        // Each name and value is encoded on its own and closed with an ampersand: app_user_id with
        // value 1 adds YXBwX3VzZXJfaWQ=MQ==& to the text to be signed. The query gets the same
        // pair unencoded, so the values must need no URL escaping.
        base += engine::Base64::Encode(k) + engine::Base64::Encode(v) + "&";
        query += "&" + k + "=" + v;
    }
    // The secret goes straight after the last ampersand of the signed text and is not itself sent.
    // The query already starts with an ampersand, so it can follow the signature as it is.
    return "/api/v1/client/orders/query?signature=" +
           engine::Digest::Md5Hex(base + keys.appSecret) + query;
}

// Drops the six characters of the VmRSS: tag; stol then skips the blanks and stops at the unit, so
// a line holding 51200 kB gives 51200. Without such a line the result is 0.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return 0;
}

struct Load {
    std::vector<double> latenciesMs;
    double seconds = 0;
    int failures = 0;
};

// Eight keep-alive clients, each sending its share of signed queries back to back. Each has
// connected and been answered once before the clock starts, so connection set-up is not counted.
Load QueryFromEightClients(const std::string& baseUrl, const sandbox::Keys& keys,
                           const std::string& orderNo, int perClient, int64_t round) {
    constexpr int kClients = 8;
    std::vector<std::vector<double>> measured(kClients);
    std::atomic<int> failures = 0;
    // Waited on, not spun on: a spinning client would take the cores the others need.
    std::latch connected(kClients);
    std::latch go(1);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client(baseUrl);
            client.set_keep_alive(true);
            const auto nonce = [&](int i) {
                return "c" + std::to_string(c) + "-" + std::to_string(i) + "-" +
                       std::to_string(round);
            };
            if (!client.Get(SignedQuery(keys, orderNo, nonce(-1))))
                ++failures;
            connected.count_down();
            go.wait();
            for (int i = 0; i < perClient; ++i) {
                const auto path = SignedQuery(keys, orderNo, nonce(i));
                const auto sent = Clock::now();
                auto reply = client.Get(path);
                measured[c].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                if (!reply || reply->body.find("\"status\":1") == std::string::npos)
                    ++failures;
            }
        });
    connected.wait();
    const auto start = Clock::now();
    go.count_down();
    for (auto& t : clients)
        t.join();
    Load load;
    load.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    load.failures = failures;
    for (auto& m : measured)
        load.latenciesMs.insert(load.latenciesMs.end(), m.begin(), m.end());
    return load;
}

// The server library alone, answering every query with one fixed JSON text: what the sandbox's
// checks and store cost is measured against it.
class BareServer {
  public:
    BareServer() {
        server_.set_tcp_nodelay(true);
        server_.set_keep_alive_max_count(100000);
        server_.Get("/api/v1/client/orders/query", [](const httplib::Request&, auto& res) {
            res.set_content(kAnswer, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ~BareServer() {
        server_.stop();
        thread_.join();
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    static constexpr const char* kAnswer =
        R"({"info":"ok","status":1,"data":{"request_id":"n","order_no":"PC100000001",)"
        R"("app_order_id":"bench","currency":"USD","amount":"5.00","fee":"0.00",)"
        R"("net_amount":"5.00","status":1,"created_at":"0","pay_at":""}})";
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// The sandbox's signed queries, then the same load on the bare library, in one run.
void BM_SignedOrderQueries(benchmark::State& state) {
    engine::Log::SetEcho(false);
    const fs::path folder = ScratchFolder();
    const sandbox::Keys keys = sandbox::Keys::Draw();
    Load total;
    double bareSeconds = 0;
    size_t bareQueries = 0;
    {
        sandbox::SandboxServer server({.dataDir = folder, .keys = keys, .faults = {}});
        sandbox::Order order;
        order.service = "paycenter";
        order.channel = "paypal";
        order.appOrderId = "bench";
        order.amount = 5;
        order.currency = "USD";
        const std::string orderNo = server.Orders().Create(order, "PC").order.orderNo;
        BareServer bare;
        // The two take turns in short rounds, so a change in the machine's other load falls on
        // both alike.
        constexpr int kRounds = 10;
        const int perRound = static_cast<int>(state.range(0)) / kRounds;
        for (auto _ : state) {
            for (int round = 0; round < kRounds; ++round) {
                Load load = QueryFromEightClients(server.BaseUrl(), keys, orderNo, perRound,
                                                  state.iterations() * kRounds + round);
                state.PauseTiming();
                Load baseline = QueryFromEightClients(bare.BaseUrl(), keys, orderNo, perRound, 0);
                state.ResumeTiming();
                if (load.failures > 0 || baseline.failures > 0)
                    state.SkipWithError("some queries were not answered with status 1");
                total.seconds += load.seconds;
                total.latenciesMs.insert(total.latenciesMs.end(), load.latenciesMs.begin(),
                                         load.latenciesMs.end());
                bareSeconds += baseline.seconds;
                bareQueries += baseline.latenciesMs.size();
            }
        }
    }
    fs::remove_all(folder);
    auto& l = total.latenciesMs;
    std::sort(l.begin(), l.end());
    const auto at = [&](double q) { return l[static_cast<size_t>(q * (l.size() - 1))]; };
    const double perSecond = static_cast<double>(l.size()) / total.seconds;
    const double barePerSecond = static_cast<double>(bareQueries) / bareSeconds;
    state.counters["queries_per_s"] = perSecond;
    state.counters["bare_library_queries_per_s"] = barePerSecond;
    state.counters["ratio_to_bare_library"] = perSecond / barePerSecond;
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = l.back();
}
BENCHMARK(BM_SignedOrderQueries)
    ->Arg(2000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A caller that opens a request and then sends one header line every ten seconds.
class SlowCaller {
  public:
    explicit SlowCaller(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    ~SlowCaller() { ::close(fd_); }
    void Send(const std::string& text) {
        [[maybe_unused]] auto sent = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
    }

  private:
    int fd_;
};

// The worst answer time of plain requests, each on a connection of its own, while 40 slow
// callers hang on for eleven seconds (a header line every ten).
void BM_PlainRequestsWhileFortySlowCallersHangOn(benchmark::State& state) {
    engine::Log::SetEcho(false);
    const fs::path folder = ScratchFolder();
    std::vector<double> latenciesMs;
    int failures = 0;
    {
        sandbox::SandboxServer server(
            {.dataDir = folder, .keys = sandbox::Keys::Draw(), .faults = {}});
        for (auto _ : state) {
            std::vector<std::unique_ptr<SlowCaller>> slow;
            for (int i = 0; i < 40; ++i)
                slow.push_back(std::make_unique<SlowCaller>(server.Port()));
            const auto start = Clock::now();
            auto nextLine = start + std::chrono::seconds(10);
            while (Clock::now() - start < std::chrono::seconds(11)) {
                if (Clock::now() >= nextLine) {
                    for (auto& caller : slow)
                        caller->Send("X-Slow: 1\r\n");
                    nextLine += std::chrono::seconds(10);
                }
                httplib::Client plain(server.BaseUrl());
                plain.set_read_timeout(5, 0);
                const auto sent = Clock::now();
                const auto reply = plain.Get("/");
                latenciesMs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                failures += !reply || reply->status != 200;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    fs::remove_all(folder);
    if (failures > 0)
        state.SkipWithError("some plain requests were not answered");
    std::sort(latenciesMs.begin(), latenciesMs.end());
    state.counters["plain_requests"] = static_cast<double>(latenciesMs.size());
    state.counters["p99_ms"] = latenciesMs[static_cast<size_t>(0.99 * (latenciesMs.size() - 1))];
    state.counters["max_ms"] = latenciesMs.back();
}
BENCHMARK(BM_PlainRequestsWhileFortySlowCallersHangOn)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The embedded start alone: keys read back, the orders file opened, the port bound, the
// server's threads running; then its resident memory once it has served a burst.
void BM_EmbeddedSandboxStart(benchmark::State& state) {
    engine::Log::SetEcho(false);
    const fs::path folder = ScratchFolder();
    const fs::path keysFile = folder / "keys.json";
    // Written before the loop so that the timed starts read existing keys and do not draw new
    // ones.
    sandbox::WriteKeysFile(keysFile, sandbox::Keys::Draw(), "sandbox");
    // The first start creates the orders file, as the game's first run does.
    {
        sandbox::SandboxServer first(
            {.dataDir = folder, .keys = sandbox::LoadOrDrawKeys(keysFile), .faults = {}});
    }
    long addedKiB = 0;
    for (auto _ : state) {
        const long before = ResidentKiB();
        const auto keys = sandbox::LoadOrDrawKeys(keysFile);
        auto server = std::make_unique<sandbox::SandboxServer>(
            sandbox::SandboxServer::Options{.dataDir = folder, .keys = keys, .faults = {}});
        sandbox::WriteKeysFile(keysFile, keys, "sandbox");
        // The burst and the shutdown run off the clock; only the start and the writing of the keys
        // file count as time.
        state.PauseTiming();
        std::vector<std::thread> burst;
        // Eight clients send 50 queries each, 400 in all. The replies are not looked at: the burst
        // is there to make the server work before its memory is read.
        for (int c = 0; c < 8; ++c)
            burst.emplace_back([&, c] {
                httplib::Client client(server->BaseUrl());
                for (int i = 0; i < 50; ++i)
                    client.Get(SignedQuery(keys, "PC1",
                                           "m" + std::to_string(c) + "-" + std::to_string(i) + "-" +
                                               std::to_string(state.iterations())));
            });
        // The clients use the server and keys by reference, so they must finish before the reset
        // below.
        for (auto& t : burst)
            t.join();
        // Keeps the largest growth of the rounds, since a later round may reuse memory the process
        // already holds and show less.
        addedKiB = std::max(addedKiB, ResidentKiB() - before);
        server.reset();
        state.ResumeTiming();
    }
    fs::remove_all(folder);
    state.counters["added_rss_mb"] = static_cast<double>(addedKiB) / 1024.0;
}
BENCHMARK(BM_EmbeddedSandboxStart)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

// The very first start on a data folder: keys drawn and written, the orders file created.
void BM_EmbeddedSandboxFirstStart(benchmark::State& state) {
    engine::Log::SetEcho(false);
    const fs::path folder = ScratchFolder();
    int round = 0;
    for (auto _ : state) {
        // Each round gets a folder name not used before, 1 to 10, so no keys or orders of an
        // earlier round are found there.
        const fs::path data = folder / std::to_string(++round);
        const auto keys = sandbox::LoadOrDrawKeys(data / "keys.json");
        auto server = std::make_unique<sandbox::SandboxServer>(
            sandbox::SandboxServer::Options{.dataDir = data, .keys = keys, .faults = {}});
        sandbox::WriteKeysFile(data / "keys.json", keys, "sandbox");
        state.PauseTiming();
        server.reset();
        state.ResumeTiming();
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_EmbeddedSandboxFirstStart)
    ->Iterations(10)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The whole game's start with the embedded sandbox and with services of its own; the
// difference is what the sandbox costs the start.
void BM_GameStart(benchmark::State& state) {
    engine::Log::SetEcho(false);
    const bool embedded = state.range(0) == 1;
    const fs::path folder = ScratchFolder();
    const fs::path deployment = folder / "deployment.json";
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // host can read it.
    std::ofstream(deployment) << R"({"payCenterUrl": "http://127.0.0.1:9", "authKey": "k"})";
    GameOptions options;
    // All the starts share this data folder. The host made before the loop has already run on it,
    // so the timed starts are not first runs.
    options.dataDir = folder / "data";
    options.seed = 1;
    if (!embedded)
        options.deployment = deployment;
    { GameHost first(options); }
    std::optional<GameHost> host;
    for (auto _ : state) {
        // Quitting the previous run is not part of the start.
        state.PauseTiming();
        // Without this reset, emplace would destroy the previous host inside the timed part. On
        // the first pass the optional is empty and nothing happens.
        host.reset();
        state.ResumeTiming();
        host.emplace(options);
        benchmark::DoNotOptimize(host->sandbox());
    }
    // The last host is still alive after the loop and has to go before its folder does.
    host.reset();
    fs::remove_all(folder);
    state.SetLabel(embedded ? "embedded sandbox" : "services of its own");
}
BENCHMARK(BM_GameStart)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
