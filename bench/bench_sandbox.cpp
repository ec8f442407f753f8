// The sandbox under load and at start: signed order queries from 8 concurrent loopback clients
// (throughput and latency percentiles), and what the embedded sandbox adds to the game's start
// in time and in resident memory.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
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

// Eight keep-alive clients, each sending its share of signed queries back to back.
Load QueryFromEightClients(const sandbox::SandboxServer& server, const sandbox::Keys& keys,
                           const std::string& orderNo, int perClient, int64_t round) {
    constexpr int kClients = 8;
    // One list per client, all made before the threads start, lets each thread append to its own
    // without a lock. Only the failure count is shared, hence the atomic.
    std::vector<std::vector<double>> measured(kClients);
    std::atomic<int> failures = 0;
    // The clock starts before the threads are created and is read again after the last join, so
    // the round lasts as long as its slowest client, connection set-up and signing included.
    const auto start = Clock::now();
    std::vector<std::thread> clients;
    // The client number is captured by value because the loop variable moves on; the rest is
    // captured by reference, which holds because the threads are joined before this function
    // returns.
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client(server.BaseUrl());
            client.set_keep_alive(true);
            for (int i = 0; i < perClient; ++i) {
                // The client and query numbers make each nonce of a round different, such as c3-17
                // plus the round. The path is built before the send time is taken, so signing does
                // not count as latency.
                const auto path = SignedQuery(keys, orderNo,
                                              "c" + std::to_string(c) + "-" + std::to_string(i) +
                                                  "-" + std::to_string(round));
                const auto sent = Clock::now();
                auto reply = client.Get(path);
                measured[c].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                // A failed query keeps its latency sample; it only raises the count that the
                // caller turns into an error.
                if (!reply || reply->body.find("\"status\":1") == std::string::npos)
                    ++failures;
            }
        });
    for (auto& t : clients)
        t.join();
    Load load;
    load.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    load.failures = failures;
    for (auto& m : measured)
        load.latenciesMs.insert(load.latenciesMs.end(), m.begin(), m.end());
    return load;
}

void BM_SignedOrderQueries(benchmark::State& state) {
    engine::Log::SetEcho(false);
    const fs::path folder = ScratchFolder();
    const sandbox::Keys keys = sandbox::Keys::Draw();
    // Kept outside the block so the samples outlive the server, which must be gone before its
    // folder is removed.
    Load total;
    {
        sandbox::SandboxServer server({.dataDir = folder, .keys = keys, .faults = {}});
        sandbox::Order order;
        order.service = "paycenter";
        order.channel = "paypal";
        order.appOrderId = "bench";
        order.amount = 5;
        order.currency = "USD";
        // The order goes straight into the server's store, so the queries ask for one that exists,
        // under the number the store returned.
        const std::string orderNo = server.Orders().Create(order, "PC").order.orderNo;
        for (auto _ : state) {
            Load load = QueryFromEightClients(server, keys, orderNo,
                                              static_cast<int>(state.range(0)), state.iterations());
            if (load.failures > 0)
                state.SkipWithError("some queries were not answered with status 1");
            total.seconds += load.seconds;
            total.latenciesMs.insert(total.latenciesMs.end(), load.latenciesMs.begin(),
                                     load.latenciesMs.end());
        }
    }
    fs::remove_all(folder);
    auto& l = total.latenciesMs;
    // The percentiles and the maximum below read by position, so the samples must be sorted first.
    std::sort(l.begin(), l.end());
    // Takes the sample at the rounded-down position: with 8 * 2000 = 16000 samples, p50 is index
    // 7999 and p99 is index 15839. There must be at least one sample.
    const auto at = [&](double q) { return l[static_cast<size_t>(q * (l.size() - 1))]; };
    // Divides by the wall time of the rounds, not by the sum of latencies, since eight queries can
    // be under way at once.
    state.counters["queries_per_s"] = static_cast<double>(l.size()) / total.seconds;
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = l.back();
}
BENCHMARK(BM_SignedOrderQueries)
    ->Arg(2000)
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
