#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Http/HttpService.h"
#include "Net/Api/ApiCatalogue.h"
#include "Net/Api/ApiHttpManager.h"
#include "Net/Api/ChargeRequests.h"
#include "Net/Api/ChargeResponses.h"
#include "Net/Api/ResponseParser.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/PayCenter/QueryOrderRequest.h"

// The game-backend client's costs: building and signing a body, one loopback round trip through
// the whole transport beside a bare libcurl request to the same server, and reading a large
// reply into its record.
namespace {

// The payment configuration and the transport in an engine of their own.
struct Client {
    engine::Engine engine;
    Client(const std::string& baseUrl) {
        engine::Log::SetEcho(false);
        engine::GameObject* object = engine.CreateObject("FunctionDefine");
        object->SetActive(false);
        auto* config = object->AddComponent<FunctionDefine>();
        config->payCenterUrl = baseUrl;
        config->authKey = "bench-auth-key";
        config->payCenterAppKey = "bench-app-key";
        config->payCenterAppSecret = "bench-app-secret-0123456789abcdef";
        object->SetActive(true);
        engine.CreateObject("ApiHttpManager")->AddComponent<ApiHttpManager>();
        engine.Frame();
    }
};

struct Server {
    httplib::Server http;
    int port = 0;
    std::thread thread;
    Server() {
        http.Post(R"(/api/(.*))", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"code":0,"data":{"order_id":"paypal_1","url":"u"}})",
                            "application/json");
        });
        http.set_tcp_nodelay(true);
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        http.stop();
        thread.join();
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }
};

void BM_ChargeCreateFormBuildAndSign(benchmark::State& state) {
    Client client("http://127.0.0.1:9");
    for (auto _ : state) {
        ChargeCreateRequest request("", "paypal", 7, nullptr);
        request.needLog = 0;
        benchmark::DoNotOptimize(request.SetFormFields());
    }
}
BENCHMARK(BM_ChargeCreateFormBuildAndSign);

// The pay center's order query, built and signed as its GET query.
void BM_QueryOrderQueryBuildAndSign(benchmark::State& state) {
    Client client("http://127.0.0.1:9");
    for (auto _ : state) {
        QueryOrderRequest request("PC-20260101-000123", nullptr);
        benchmark::DoNotOptimize(request.GenGetParams());
    }
}
BENCHMARK(BM_QueryOrderQueryBuildAndSign);

// Request object to callback, frames run back to back.
void BM_RoundTripThroughTheTransport(benchmark::State& state) {
    Server server;
    Client client(server.BaseUrl());
    for (auto _ : state) {
        bool done = false;
        auto request = std::make_shared<ChargeCreateRequest>(
            "", "paypal", 7, [&done](const Response& r) { done = r.code == 0; });
        request->needLog = 0;
        request->Post();
        while (!done)
            client.engine.Frame();
    }
}
BENCHMARK(BM_RoundTripThroughTheTransport)->UseRealTime();

// The same form to the same server with one reused libcurl handle.
void BM_RoundTripBareLibcurl(benchmark::State& state) {
    Server server;
    CURL* curl = curl_easy_init();
    const std::string url = server.BaseUrl() + "/api/charge/create/";
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
            static_cast<std::string*>(out)->append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const std::string form =
        "name=paypal&charge_id=7&timestamp=1767225600&signature="
        "0123456789abcdef0123456789abcdef01234567";
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
    for (auto _ : state) {
        body.clear();
        curl_easy_perform(curl);
        benchmark::DoNotOptimize(body);
    }
    curl_easy_cleanup(curl);
}
BENCHMARK(BM_RoundTripBareLibcurl)->UseRealTime();

// A 64 KiB envelope of the pay center's order query read into its record: the record's members,
// a long "info" text and a list of order events the client does not map, as a server may add.
void BM_Parse64KiBOrderQueryEnvelope(benchmark::State& state) {
    std::string json = R"({"info":")" + std::string(4096, 'i') +
                       R"(","status":1,"data":{"request_id":"r-1","order_no":"PC-1",)"
                       R"("app_order_id":"2026-1-1-1767225600000-123456-10001","currency":"USD",)"
                       R"("amount":"4.99","fee":"0.30","net_amount":"4.69","status":3,)"
                       R"("created_at":"2026-01-01 00:00:00","pay_at":"2026-01-01 00:01:00",)"
                       R"("events":[)";
    for (int i = 0; json.size() < 64 * 1024 - 64; ++i)
        json += (i ? "," : "") + std::string(R"({"at":1767225600,"step":"notice )") +
                std::to_string(i) + R"(","ok":true,"amount":4.99})";
    json += "]}}";
    state.counters["bytes"] = static_cast<double>(json.size());
    for (auto _ : state) {
        const auto r = PayCenterResponse::ToObject<QueryOrderResponse>(json);
        benchmark::DoNotOptimize(r.data.status);
    }
}
BENCHMARK(BM_Parse64KiBOrderQueryEnvelope)->Unit(benchmark::kMicrosecond);

// The engine's HTTP client alone, to tell its share of a round trip from the transport's.
void BM_RoundTripEngineClientAlone(benchmark::State& state) {
    Server server;
    Client client(server.BaseUrl());
    auto& http = engine::HttpService::Client();
    for (auto _ : state) {
        engine::HttpRequest request;
        request.method = "POST";
        request.url = server.BaseUrl() + "/api/charge/create/";
        request.form = {{"name", "paypal", false, {}, {}}};
        bool done = false;
        http.Send(std::move(request), [&done](const engine::HttpResponse&) { done = true; });
        while (!done)
            client.engine.Frame();
    }
}
BENCHMARK(BM_RoundTripEngineClientAlone)->UseRealTime();

// The JSON library alone on text of the same size: its lexer with nothing built (0), and a whole
// document (1), the floor and the old cost of reading a reply.
struct NullSax : nlohmann::json_sax<Json> {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};
void BM_JsonLibraryAlone64KiB(benchmark::State& state) {
    std::string json = "[";
    for (int i = 0; json.size() < 64 * 1024 - 64; ++i)
        json += (i ? "," : "") + std::string(R"({"name":"order paid notice )") + std::to_string(i) +
                R"( for the player's wallet"})";
    json += "]";
    for (auto _ : state) {
        NullSax sax;
        if (state.range(0))
            benchmark::DoNotOptimize(Json::parse(json));
        else
            benchmark::DoNotOptimize(Json::sax_parse(json, &sax));
    }
}
BENCHMARK(BM_JsonLibraryAlone64KiB)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
