#include <gtest/gtest.h>

#include <chrono>

#include "Engine/Core/Engine.h"
#include "Engine/Http/HttpService.h"
#include "Support/RunUntil.h"
#include "Support/TestServer.h"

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
    TestServer server;
    server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("pong", "text/plain");
    });
    server.Start();

    {
        Engine engine;
        auto* kept = engine.CreateObject("Kept")->AddComponent<Caller>();
        auto* gone = engine.CreateObject("Gone")->AddComponent<Caller>();
        HttpRequest request;
        request.url = server.Url("/ping");
        request.timeoutSeconds = 5;
        auto& client = HttpService::Client();
        client.Send(
            request,
            [kept](const HttpResponse& r) {
                if (r.body == "pong")
                    ++kept->replies;
                kept->frameOfReply = Time::Frame();
            },
            HttpService::OwnerOf(kept));
        client.Send(
            request, [gone](const HttpResponse&) { ++gone->replies; }, HttpService::OwnerOf(gone));
        engine.Destroy(gone->gameObject());
        EXPECT_TRUE(RunUntil(
            engine, [&] { return client.InFlight() == 0; }, std::chrono::seconds(10)));
        EXPECT_EQ(kept->replies, 1);
        EXPECT_GT(kept->frameOfReply, 0u) << "the reply came inside a frame";
        EXPECT_EQ(server.HitCount("/ping"), 2u) << "both requests went out";
    }  // the client closes its kept-alive connection before the server stops
}

}  // namespace
}  // namespace engine
