#include <httplib.h>

#include <atomic>
#include <thread>

#include "Engine/Platform/Platform.h"
#include "Shell/Util/CheckConnection.h"
#include "Support/GameFixture.h"

namespace {

void BuildDialog(engine::Engine& e, const std::string& probeUrl) {
    auto* dialog = e.CreateObject("NoInternet");
    auto* checking = e.CreateObject("Checking", &dialog->transform());
    auto* bg = e.CreateObject("Bg", &dialog->transform());
    bg->SetActive(false);
    dialog->SetActive(false);
    auto* root = e.CreateObject("CheckConnection");
    root->SetActive(false);
    auto* check = root->AddComponent<CheckConnection>();
    check->NoInternetDialog = dialog;
    check->CheckingConnection = checking;
    check->NoInternetBg = bg;
    check->probeUrl = probeUrl;
    check->probeTimeout = 2;
    root->SetActive(true);
}

class ConnectionTest : public ShellFixture {
  protected:
    void Start(const std::string& probeUrl = {}, bool reachable = true) {
        build = [probeUrl](engine::Engine& e) { BuildDialog(e, probeUrl); };
        Relaunch();
        engine::Platform::Current().internetReachable = reachable;
    }
    CheckConnection& check() {
        return *engine().Find("CheckConnection")->GetComponent<CheckConnection>();
    }
    bool DialogShown() { return engine().Find("NoInternet")->activeSelf(); }
    // Runs frames until the condition holds or the real time is up: the probe's answer comes
    // from another thread, while the retry delays are game time.
    bool RunUntil(const std::function<bool()>& condition, double realSeconds) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition())
                return true;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return condition();
    }
};

TEST_F(ConnectionTest, OfflineRetriesAtOnceTwiceThenEveryFiveSeconds) {
    Start({}, false);
    Frames(1);
    EXPECT_TRUE(DialogShown()) << "shown after the first failure";
    EXPECT_EQ(check().calls, 1);
    Frames(2);
    EXPECT_EQ(check().checksMade(), 3) << "the second and third checks follow at once";
    EXPECT_EQ(check().calls, 3);
    Seconds(4.9);
    EXPECT_EQ(check().checksMade(), 3);
    Seconds(0.2);
    EXPECT_EQ(check().checksMade(), 4) << "the fourth comes 5 seconds after the third";

    engine::Platform::Current().internetReachable = true;
    Seconds(5.1);
    EXPECT_FALSE(DialogShown());
    const int checks = check().checksMade();
    Seconds(12);
    EXPECT_EQ(check().checksMade(), checks) << "no checks once online";
}

TEST_F(ConnectionTest, OnlineStartChecksOnceAndShowsNothing) {
    Start();
    Seconds(6);
    EXPECT_FALSE(DialogShown());
    EXPECT_EQ(check().checksMade(), 1);
    EXPECT_EQ(check().calls, 0);
}

TEST_F(ConnectionTest, QuitShowsTheOfflineBackgroundWhileStillOffline) {
    Start({}, false);
    Frames(3);
    check().QuitGame();
    Seconds(3.9);
    EXPECT_FALSE(engine().Find("NoInternet/Bg")->activeSelf());
    Seconds(1.3);
    EXPECT_TRUE(engine().Find("NoInternet/Bg")->activeSelf());
    EXPECT_FALSE(engine().Find("NoInternet/Checking")->activeSelf());
}

TEST_F(ConnectionTest, ProbesTheConfiguredPage) {
    httplib::Server server;
    std::atomic<int> status{503};
    std::atomic<int> hits{0};
    server.Get("/generate_204", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.status = status;
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    Start("http://127.0.0.1:" + std::to_string(port) + "/generate_204");
    EXPECT_TRUE(RunUntil([&] { return DialogShown(); }, 5)) << "an error status is a failure";
    EXPECT_TRUE(RunUntil([&] { return check().calls >= 3; }, 5));
    status = 204;
    EXPECT_TRUE(RunUntil([&] { return !DialogShown(); }, 8));
    EXPECT_GE(hits.load(), 4);
    server.stop();
    serving.join();
}

TEST_F(ConnectionTest, UnreachableProbeCountsAsOffline) {
    // Nothing listens on this port: the exchange fails and the device counts as offline.
    httplib::Server placeholder;
    const int port = placeholder.bind_to_any_port("127.0.0.1");
    placeholder.stop();
    Start("http://127.0.0.1:" + std::to_string(port) + "/");
    engine::Log::Capture capture;
    EXPECT_TRUE(RunUntil([&] { return DialogShown(); }, 5));
}

}  // namespace
