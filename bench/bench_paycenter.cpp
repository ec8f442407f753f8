#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Http/HttpClient.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/PayCenter/PayCenterHttpManager.h"
#include "Net/PayCenter/QueryOrderRequest.h"

// The pay-center client's costs: building and signing an order query, reading a large order
// reply, and a whole exchange on loopback next to a bare libcurl request to the same server.
namespace {

const std::string kReply = R"({"info":"","status":1,"data":{"order_no":"PC-1","status":3}})";

// The payment configuration and the transport on the manual clock, as the game has them.
struct Client {
    engine::Engine engine;
    Client(const std::string& url) {
        engine::Log::SetEcho(false);
        auto* config = engine.CreateObject("FunctionDefine")->AddComponent<FunctionDefine>();
        config->payCenterUrl = url;
        config->payCenterAppKey = "bench-app-key";
        config->payCenterAppSecret = "0123456789abcdef0123456789abcdef";
        config->userId = 24680;
        engine.CreateObject("PayCenterHttpManager")->AddComponent<PayCenterHttpManager>();
        engine.Frame();
    }
};

class LoopbackServer {
  public:
    LoopbackServer() {
        server_.set_tcp_nodelay(true);
        auto answer = [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kReply, "application/json");
        };
        server_.Get(".*", answer);
        server_.Post(".*", answer);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

void BM_QueryOrderBuildAndSign(benchmark::State& state) {
    Client client("http://127.0.0.1:1");
    for (auto _ : state) {
        QueryOrderRequest request("PC-20260101-000123", nullptr);
        benchmark::DoNotOptimize(request.GenGetParams());
    }
}
BENCHMARK(BM_QueryOrderBuildAndSign);

// An order reply padded to 64 KiB with members the record does not read, as a server that
// says more than the client needs would send.
std::string LargeOrderReply() {
    std::string items;
    for (int i = 0; items.size() < 63 * 1024; ++i)
        items += (i ? "," : "") + std::string(R"({"sku":"coins-)") + std::to_string(i) +
                 R"(","amount":"9.99","note":"pack of coins for the shop"})";
    return R"({"info":"ok","status":1,"data":{"request_id":"r-1","order_no":"PC-1",)"
           R"("app_order_id":"24680-1","currency":"USD","amount":"9.99","fee":"0.30",)"
           R"("net_amount":"9.69","status":3,"created_at":"1767225600","pay_at":"1767225660",)"
           R"("items":[)" +
           items + "]}}";
}

void BM_QueryOrderResponseParse64KiB(benchmark::State& state) {
    const std::string reply = LargeOrderReply();
    for (auto _ : state) {
        auto record = PayCenterResponse::ToObject<QueryOrderResponse>(reply);
        benchmark::DoNotOptimize(record.data.status);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
    state.counters["bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_QueryOrderResponseParse64KiB);

// From the request object to its callback, frames run back to back.
void BM_RoundTripTransport(benchmark::State& state) {
    LoopbackServer server;
    Client client(server.Url());
    for (auto _ : state) {
        bool done = false;
        std::make_shared<QueryOrderRequest>("PC-1", [&done](const std::string&) {
            done = true;
        })->Get();
        while (!done)
            client.engine.Frame();
    }
}
BENCHMARK(BM_RoundTripTransport)->UseRealTime();

// The engine's HTTP client alone, without the pay-center request and transport around it.
void BM_RoundTripEngineClient(benchmark::State& state) {
    LoopbackServer server;
    engine::HttpClient client;
    engine::HttpRequest request;
    request.url = server.Url() + "/api/v1/client/orders/query?order_no=PC-1";
    for (auto _ : state) {
        bool done = false;
        (void)client.Send(request, [&done](const engine::HttpResponse&) { done = true; });
        while (!done)
            client.Deliver();
    }
}
BENCHMARK(BM_RoundTripEngineClient)->UseRealTime();

// The same GET with libcurl alone, one reused handle (so one kept-alive connection, as the
// transport's client has).
void BM_RoundTripBareCurl(benchmark::State& state) {
    LoopbackServer server;
    CURL* curl = curl_easy_init();
    std::string body;
    const std::string url = server.Url() + "/api/v1/client/orders/query?order_no=PC-1";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
            static_cast<std::string*>(out)->append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    for (auto _ : state) {
        body.clear();
        curl_easy_perform(curl);
        benchmark::DoNotOptimize(body);
    }
    curl_easy_cleanup(curl);
}
BENCHMARK(BM_RoundTripBareCurl)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
