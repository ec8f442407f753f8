/*
 * Drives a CheckConnection component against a real HTTP server on loopback and checks when it
 * probes, when the dialog shows and when the retries end. A test picks the server's answer, calls
 * Start to relaunch the engine on a scene wired to that address, then steps frames until the
 * wanted state appears. Two clocks matter: answers arrive in real time from another thread, while
 * retry delays pass in game time. RunUntil bridges the two, and Seconds simply lets game time go
 * by.
 */
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "Engine/Core/Log.h"
#include "Engine/Http/HttpService.h"
#include "Engine/Platform/Platform.h"
#include "Net/Config/FunctionDefine.h"
#include "Support/GameFixture.h"
#include "Util/CheckConnection.h"

namespace {

// A probe target on loopback whose answer the test chooses while it runs.
class ProbeServer {
  public:
    ProbeServer() {
        // Runs on the server's side for a GET of any path and reads status afresh at each request,
        // so a test can bring the network back in mid-run by storing a new value.
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            lastPath = req.path;
            res.status = status;
        });
        // Binding before the thread starts fixes port_ first, so base() is valid as soon as the
        // constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Returning only once the server loop runs means that the stop in the destructor can't
        // come before the loop it has to end.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ProbeServer() {
        // Stopping makes listen_after_bind return, which lets the join finish; destroying a thread
        // that is still joinable would terminate the test process.
        server_.stop();
        thread_.join();
    }
    // The handler and the thread both hold this, so the server has to stay at one address.
    ProbeServer(const ProbeServer&) = delete;
    ProbeServer& operator=(const ProbeServer&) = delete;
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::atomic<int> status{204};
    std::atomic<int> hits{0};
    std::string lastPath;

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// A loopback port that was free a moment ago and has nothing listening on it.
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    // sin_port is still zero here, which asks the system to choose a free port; getsockname then
    // writes the choice back into addr.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    close(fd);
    return ntohs(addr.sin_port);
}

// Either address may be empty: probeUrl goes straight to the component, serviceBase reaches it
// through FunctionDefine.
struct Probe {
    std::string probeUrl;
    std::string serviceBase;
};

void BuildDialog(engine::Engine& e, const Probe& setup) {
    if (!setup.serviceBase.empty())
        e.CreateObject("FunctionDefine")->AddComponent<FunctionDefine>()->payCenterUrl =
            setup.serviceBase;
    auto* dialog = e.CreateObject("NoInternet");
    auto* checking = e.CreateObject("Checking", &dialog->transform());
    auto* bg = e.CreateObject("Bg", &dialog->transform());
    bg->SetActive(false);
    dialog->SetActive(false);
    auto* root = e.CreateObject("CheckConnection");
    // The object stays inactive until its fields are filled in, so nothing that runs on activation
    // can see them unset.
    root->SetActive(false);
    auto* check = root->AddComponent<CheckConnection>();
    check->NoInternetDialog = dialog;
    check->CheckingConnection = checking;
    check->NoInternetBg = bg;
    check->probeUrl = setup.probeUrl;
    // Looks FunctionDefine up when called, not when wired, and gives an empty address if the scene
    // has none.
    check->serviceAddress = [] {
        return FunctionDefine::Instance ? FunctionDefine::Instance->payCenterUrl : std::string();
    };
    root->SetActive(true);
}

class ConnectionTest : public ShellFixture {
  protected:
    // SetUp has already launched an engine with no scene, so the builder takes effect through a
    // second launch. It holds its own copy of setup because it is kept after this call returns.
    void Start(const Probe& setup) {
        build = [setup](engine::Engine& e) { BuildDialog(e, setup); };
        Relaunch();
    }
    CheckConnection& check() {
        return *engine().Find("CheckConnection")->GetComponent<CheckConnection>();
    }
    bool DialogShown() { return engine().Find("NoInternet")->activeSelf(); }
    double Now() { return engine().time().time; }
    // Runs frames until the condition holds or the real time is up: the probe's answer comes
    // from another thread, while the retry delays are game time. The game time of the frames run
    // with no probe out is kept apart: only that is time the check chose to wait, the rest is
    // how long the network (and a busy machine) took to answer.
    bool RunUntil(const std::function<bool()>& condition, double realSeconds = 5) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition())
                return true;
            // Sampled before the frame, since the frame itself may take in the answer; a frame
            // that begins with a probe out counts as network time.
            const bool probeOut =
                engine().GetService<engine::HttpService>().client().InFlight() > 0;
            const double before = Now();
            Frames(1);
            if (!probeOut)
                idle += Now() - before;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // The last frame may have met the condition just as the time ran out.
        return condition();
    }
    ProbeServer server;
    double idle = 0;  // game seconds run by RunUntil while no probe was out
};

TEST_F(ConnectionTest, OfflineRetriesAtOnceTwiceThenEveryFiveSeconds) {
    engine::Log::Capture capture;
    server.status = 503;
    Start({server.base() + "/generate_204", {}});
    ASSERT_TRUE(RunUntil([&] { return DialogShown(); })) << "an error status is a failure";
    EXPECT_EQ(server.lastPath, "/generate_204");
    ASSERT_TRUE(RunUntil([&] { return check().calls == 3; }));
    const double third = Now();
    // A five-second delay before the second or third check would have pushed idle past this limit.
    EXPECT_LT(idle, 1.0) << "the second and third checks follow at once";
    EXPECT_EQ(check().checksMade(), 3);
    Seconds(4.8);
    EXPECT_EQ(check().checksMade(), 3);
    ASSERT_TRUE(RunUntil([&] { return check().checksMade() == 4; }));
    EXPECT_NEAR(Now() - third, 5.0, 0.1) << "the fourth comes 5 seconds after the third";
    int offlineWarnings = 0;
    for (const auto& line : capture.Lines())
        offlineWarnings += line.text.find("the probe failed") != std::string::npos;
    EXPECT_EQ(offlineWarnings, 1) << "once for the spell offline, not at every check";

    server.status = 204;
    // The next retry can be almost five game seconds away, so this wait gets more real time than
    // the default.
    ASSERT_TRUE(RunUntil([&] { return !DialogShown(); }, 8));
    const int hits = server.hits;
    // Longer than two retry periods, so a retry still running would add to the hits.
    Seconds(12);
    EXPECT_EQ(server.hits, hits) << "no checks once online";
}

TEST_F(ConnectionTest, OnlineStartChecksOnceAndShowsNothing) {
    Start({server.base() + "/", {}});
    ASSERT_TRUE(RunUntil([&] { return server.hits == 1; }));
    Seconds(6);
    EXPECT_FALSE(DialogShown());
    EXPECT_EQ(server.hits, 1);
    // A check that succeeds leaves calls at zero, unlike the offline runs, where it reaches 3.
    EXPECT_EQ(check().calls, 0);
}

TEST_F(ConnectionTest, ByDefaultTheServicesBaseAddressIsProbed) {
    server.status = 503;
    Start({{}, server.base()});
    ASSERT_TRUE(RunUntil([&] { return DialogShown(); }));
    EXPECT_EQ(server.lastPath, "/");
    server.status = 200;
    EXPECT_TRUE(RunUntil([&] { return !DialogShown(); }, 8));
}

TEST_F(ConnectionTest, QuitShowsTheOfflineBackgroundWhileStillOffline) {
    server.status = 500;
    Start({server.base() + "/", {}});
    ASSERT_TRUE(RunUntil([&] { return DialogShown(); }));
    check().QuitGame();
    // Together the two waits make 5.2 seconds: the background has to appear after 3.9 and by 5.2,
    // and the checking sign has to be gone by then.
    Seconds(3.9);
    EXPECT_FALSE(engine().Find("NoInternet/Bg")->activeSelf());
    Seconds(1.3);
    EXPECT_TRUE(engine().Find("NoInternet/Bg")->activeSelf());
    EXPECT_FALSE(engine().Find("NoInternet/Checking")->activeSelf());
}

TEST_F(ConnectionTest, UnreachableProbeCountsAsOffline) {
    // Nothing listens on this port: the exchange fails and the device counts as offline.
    const int port = ClosedPort();
    Start({"http://127.0.0.1:" + std::to_string(port) + "/", {}});
    EXPECT_TRUE(RunUntil([&] { return DialogShown(); }));
}

TEST_F(ConnectionTest, WithNoAddressAnywhereThePlatformFlagDecidesAndOneWarningIsLogged) {
    engine::Log::Capture capture;
    Start({});
    // Set after the relaunch but before its first frame, as Start runs none.
    engine::Platform::Current().internetReachable = false;
    ASSERT_TRUE(RunUntil([&] { return check().calls == 3; }));
    EXPECT_TRUE(DialogShown());
    int warnings = 0;
    for (const auto& line : capture.Lines())
        warnings += line.text.find("no probe address") != std::string::npos;
    EXPECT_EQ(warnings, 1) << "once, not at every retry";
    engine::Platform::Current().internetReachable = true;
    // Just over one five-second retry delay, so the next check sees the flag restored.
    Seconds(5.2);
    EXPECT_FALSE(DialogShown());
    EXPECT_EQ(server.hits, 0);
}

}  // namespace
