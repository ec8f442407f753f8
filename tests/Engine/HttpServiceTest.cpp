#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "Engine/Core/Engine.h"
#include "Engine/Http/HttpService.h"

namespace engine {
namespace {

class Caller : public Component {
    ENGINE_COMPONENT(Caller)
public:
    int replies = 0;
    uint64_t frameOfReply = 0;
};

// Replies reach components in a frame's delivery step, and not at all once the caller is gone.
TEST(HttpService, DeliversInTheFrameAndDropsRepliesForDestroyedCallers) {
    httplib::Server server;
    server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("pong", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    {
    Engine engine;
    auto* kept = engine.CreateObject("Kept")->AddComponent<Caller>();
    auto* gone = engine.CreateObject("Gone")->AddComponent<Caller>();
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/ping";
    request.timeoutSeconds = 5;
    auto& client = HttpService::Client();
    client.Send(request, [kept](const HttpResponse& r) {
        if (r.body == "pong") ++kept->replies;
        kept->frameOfReply = Time::Frame();
    }, HttpService::OwnerOf(kept));
    client.Send(request, [gone](const HttpResponse&) { ++gone->replies; }, HttpService::OwnerOf(gone));
    engine.Destroy(gone->gameObject());
    for (int i = 0; i < 500 && client.InFlight() > 0; ++i) {
        engine.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(kept->replies, 1);
    EXPECT_GT(kept->frameOfReply, 0u) << "the reply came inside a frame";
    }  // the client closes its kept-alive connection before the server stops
    server.stop();
    serving.join();
}

}  // namespace
}  // namespace engine
