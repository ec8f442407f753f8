// One loopback round trip through the engine's HTTP client (request handed to the worker,
// completion delivered on the main thread by the frame) beside bare libcurl with one reused
// handle on the same server, in interleaved rounds: the ratio is what the client's hand-overs
// between the threads cost on top of libcurl's own work. The thread hop is the floor of any
// design with a worker that sleeps: one wake-up of a thread blocked in poll, spun back.
//
// The main thread runs frames back to back but gives its core up between them, as a game's frame
// loop does when it sleeps until the next frame. A frame loop that only spins would take a fair
// share of a core the worker and the server need: with one core, two fifths of the run went to
// multi-millisecond slices of empty frames while the answer waited, which measures the scheduler,
// not the client. With a core to spare the yield returns at once and changes nothing.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Http/HttpService.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kForm = "name=paypal&charge_id=7";

struct Server {
    httplib::Server http;
    int port = 0;
    std::thread thread;
    Server() {
        http.Post("/echo", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"code":0})", "application/json");
        });
        http.set_tcp_nodelay(true);
        // Its default closes a connection after five requests: both clients would then measure
        // connecting more than asking.
        http.set_keep_alive_max_count(1 << 30);
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        http.stop();
        thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/echo"; }
};

class BareCurl {
  public:
    explicit BareCurl(const std::string& url) : curl_(curl_easy_init()) {
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &BareCurl::Append);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, kForm);
    }
    ~BareCurl() { curl_easy_cleanup(curl_); }
    BareCurl(const BareCurl&) = delete;
    BareCurl& operator=(const BareCurl&) = delete;
    bool RoundTrip() {
        body_.clear();
        return curl_easy_perform(curl_) == CURLE_OK && !body_.empty();
    }

  private:
    static size_t Append(char* data, size_t size, size_t count, void* out) {
        static_cast<std::string*>(out)->append(data, size * count);
        return size * count;
    }
    CURL* curl_;
    std::string body_;
};

class ThreadHop {
  public:
    ThreadHop() {
        socketpair(AF_UNIX, SOCK_STREAM, 0, fds_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ThreadHop() {
        const char stop = 0;
        (void)send(fds_[0], &stop, 1, MSG_NOSIGNAL);
        thread_.join();
        close(fds_[0]);
        close(fds_[1]);
    }
    ThreadHop(const ThreadHop&) = delete;
    ThreadHop& operator=(const ThreadHop&) = delete;
    bool RoundTrip() {
        const int wanted = answered_.load() + 1;
        const char go = 1;
        if (send(fds_[0], &go, 1, MSG_NOSIGNAL) != 1)
            return false;
        while (answered_.load(std::memory_order_acquire) != wanted)
            std::this_thread::yield();
        return true;
    }

  private:
    void Serve() {
        for (;;) {
            pollfd ready{fds_[1], POLLIN, 0};
            char byte = 0;
            if (poll(&ready, 1, -1) != 1 || recv(fds_[1], &byte, 1, 0) != 1 || byte == 0)
                return;
            answered_.fetch_add(1, std::memory_order_release);
        }
    }
    int fds_[2] = {-1, -1};
    std::atomic<int> answered_{0};
    std::thread thread_;
};

// The engine's client as the game drives it: frames until the callback ran, each one followed by
// a yield of the core (see the top).
class EngineClient {
  public:
    explicit EngineClient(std::string url) : url_(std::move(url)) {
        engine::Log::SetEcho(false);
        engine_.Frame();
    }
    bool RoundTrip() {
        engine::HttpRequest request;
        request.method = "POST";
        request.url = url_;
        request.form = {{"name", "paypal", false, {}, {}}, {"charge_id", "7", false, {}, {}}};
        bool done = false, ok = false;
        (void)engine::HttpService::Client().Send(std::move(request),
                                                 [&](const engine::HttpResponse& response) {
                                                     done = true;
                                                     ok = response.Succeeded();
                                                 });
        while (!done) {
            engine_.Frame();
            std::this_thread::yield();
        }
        return ok;
    }

  private:
    engine::Engine engine_;
    std::string url_;
};

template <class Client>
double MicrosecondsPerTrip(Client& client, int trips, bool& ok) {
    const auto start = Clock::now();
    for (int i = 0; i < trips; ++i)
        ok = client.RoundTrip() && ok;
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / trips;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each iteration is a set of rounds, each round 200 trips of each, in rotating order so a busy
// machine weighs on all alike; the figures are medians over the rounds.
void BM_RoundTripRatioToBareLibcurl(benchmark::State& state) {
    Server server;
    EngineClient client(server.Url());
    BareCurl bare(server.Url());
    ThreadHop hop;
    constexpr int kRounds = 15, kTrips = 200;
    bool ok = true;
    MicrosecondsPerTrip(client, 20, ok);  // connections made, caches warm
    MicrosecondsPerTrip(bare, 20, ok);
    std::vector<double> ours, theirs, hops, ratios;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            double e = 0, b = 0;
            for (int turn = 0; turn < 3; ++turn) {
                switch ((round + turn) % 3) {
                    case 0:
                        e = MicrosecondsPerTrip(client, kTrips, ok);
                        break;
                    case 1:
                        b = MicrosecondsPerTrip(bare, kTrips, ok);
                        break;
                    default:
                        hops.push_back(MicrosecondsPerTrip(hop, kTrips, ok));
                        break;
                }
            }
            ours.push_back(e);
            theirs.push_back(b);
            ratios.push_back(e / b);
        }
    }
    if (!ok) {
        state.SkipWithError("a round trip failed");
        return;
    }
    state.counters["engine_us"] = Median(ours);
    state.counters["bare_libcurl_us"] = Median(theirs);
    state.counters["thread_hop_us"] = Median(hops);
    state.counters["ratio"] = Median(ratios);
}
BENCHMARK(BM_RoundTripRatioToBareLibcurl)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
