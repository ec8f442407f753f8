// The checkout page itself under faults, in the real headless browser through the game's
// checkout: the page fails or is slow, the player closes it, the close asks for the order's
// state, the checkout ends "Failed" with nothing credited, and once the page is whole again a
// new checkout on the same path pays and credits exactly once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "App/GameHost.h"
#include "Deposit/Journal/PendingOrderJournal.h"
#include "Deposit/Panels/DepositInfoUI.h"
#include "Deposit/WebCheckout/WebCheckoutCanvas.h"
#include "Engine/Core/Log.h"
#include "Engine/UI/Button.h"
#include "Engine/WebView/WebViewService.h"
#include "Net/Api/ApiHttpManager.h"
#include "Net/Api/ServerTimeTool.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/PayCenter/PayCenterHttpManager.h"
#include "PurchaseSuite.h"
#include "Sandbox/Connections.h"
#include "Sandbox/SandboxKeys.h"
#include "Sandbox/SandboxServer.h"
#include "Shell/Screens/UiManager.h"
#include "Support/TempDir.h"
#include "Support/TestServer.h"

namespace {

// Delay is the one fault that still delivers the page; the others answer in its place or cut the
// connection.
enum class PageFault { None, Status500, Reset, Hang, Garbage, Truncate, Delay };

// Stands between the game and the sandbox: the services pass through with the sandbox's
// address written as its own, so the browser comes here for the checkout page, which it
// breaks as told. Everything else, the press on Pay included, goes through untouched.
class FaultyPageProxy {
  public:
    explicit FaultyPageProxy(std::string upstream) : upstream_(std::move(upstream)) {
        server_.Get(R"(/checkout/([^/]+))", [this](const httplib::Request& req, auto& res) {
            if (req.matches[1] == "done" || !Break(req, res))
                Forward(req, res);
        });
        server_.Any(".*", [this](const httplib::Request& req, auto& res) { Forward(req, res); });
        // A hung page waits for Release from the start.
        server_.Hold();
        server_.Start();
    }
    ~FaultyPageProxy() { Release(); }
    FaultyPageProxy(const FaultyPageProxy&) = delete;
    FaultyPageProxy& operator=(const FaultyPageProxy&) = delete;

    std::string BaseUrl() const { return server_.BaseUrl(); }
    void Set(PageFault fault) { fault_ = fault; }
    // Lets a hung page go and clears the fault.
    void Release() {
        server_.Release();
        fault_ = PageFault::None;
    }
    void Arm() { server_.Hold(); }
    int brokenPages() const { return broken_; }

  private:
    // True when the answer was broken here.
    bool Break(const httplib::Request& req, httplib::Response& res) {
        const PageFault fault = fault_;
        if (fault == PageFault::None)
            return false;
        ++broken_;
        switch (fault) {
            case PageFault::Status500:
                res.status = 500;
                res.set_content("<html><body>checkout unavailable</body></html>", "text/html");
                return true;
            case PageFault::Reset:
                sandbox::ResetConnection(req.local_port, req.remote_port);
                return true;
            case PageFault::Hang:
                server_.AwaitRelease(std::chrono::seconds(30));
                sandbox::ResetConnection(req.local_port, req.remote_port);
                return true;
            case PageFault::Garbage:
                res.set_content(std::string("\x89\xff\x00<not a page", 15), "text/html");
                return true;
            case PageFault::Truncate:
                res.set_content_provider(4096, "text/html",
                                         [](size_t, size_t, httplib::DataSink& sink) {
                                             sink.write("<html><body>chec", 16);
                                             return false;
                                         });
                return true;
            case PageFault::Delay:
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                return false;
            case PageFault::None:
                break;
        }
        return false;
    }
    void Forward(const httplib::Request& req, httplib::Response& res) {
        httplib::Client client(upstream_);
        client.set_url_encode(false);
        httplib::Headers headers;
        for (const char* name : {"Content-Type", "AppVer", "AppPlatform"})
            if (req.has_header(name))
                headers.emplace(name, req.get_header_value(name));
        const auto answer = req.method == "POST" ? client.Post(req.target, headers, req.body,
                                                               req.get_header_value("Content-Type"))
                                                 : client.Get(req.target, headers);
        if (!answer) {
            res.status = 502;
            return;
        }
        res.status = answer->status;
        if (answer->has_header("Location"))
            res.set_header("Location", Rewrite(answer->get_header_value("Location")));
        res.set_content(Rewrite(answer->body), answer->get_header_value("Content-Type"));
    }
    std::string Rewrite(std::string text) const {
        const std::string own = BaseUrl();
        for (size_t at = text.find(upstream_); at != std::string::npos;
             at = text.find(upstream_, at + own.size()))
            text.replace(at, upstream_.size(), own);
        return text;
    }

    std::string upstream_;
    std::atomic<PageFault> fault_{PageFault::None};
    std::atomic<int> broken_{0};
    // Last, so it stops (and no handler runs) before the members above go.
    TestServer server_;
};

// The name also becomes the last part of the test's name, so it must be unique among the rows and
// hold letters, digits or underscores.
struct PageRow {
    const char* name;
    PageFault fault;
    bool payCenter;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in PageRow's namespace.
void PrintTo(const PageRow& row, std::ostream* out) {
    *out << row.name;
}

// One sandbox, one proxy and one game (with its browser) for the file: the browser is slow to
// start, so a handful of rows share it.
class FaultSuitePagesTest : public PurchaseSuite<PageRow> {
  protected:
    static void SetUpTestSuite() {
        engine::Log::SetEcho(false);
        data_ = std::make_unique<TempDir>("fault-pages");
        const sandbox::Keys keys = sandbox::Keys::Draw();
        // A local copy, because a lambda cannot capture a static member; the closures then share
        // ownership of the value.
        auto now = now_;
        // Set before the sandbox exists, so its clock reads the seeded start time from the
        // beginning and not zero.
        now->store(GameHost::kSeededWallStart);
        sandbox_ = std::make_unique<sandbox::SandboxServer>(
            sandbox::SandboxServer::Options{.dataDir = data_->path() / "sandbox",
                                            .keys = keys,
                                            .port = 0,
                                            .clock = [now] { return now->load(); },
                                            .faults = {}});
        proxy_ = std::make_unique<FaultyPageProxy>(sandbox_->BaseUrl());
        const auto deployment = data_->path() / "deployment.json";
        // The game is given the proxy's address in place of the sandbox's, which puts the proxy in
        // the path of its service calls and the browser's page loads.
        std::ofstream(deployment) << sandbox::DeploymentJson(keys, proxy_->BaseUrl());
        GameOptions options;
        options.dataDir = data_->path() / "game";
        options.seed = 17;
        options.deployment = deployment;
        host_ = std::make_unique<GameHost>(options);
        // The sandbox reads the game's clock as of the last frame.
        host_->engine().AddFrameHook(engine::FrameStep::Deliver, [now] {
            now->store(ServerTimeTool::ServerTimeSpanSeconds());
        });
        host_->Frames(5);
    }
    static void TearDownTestSuite() {
        // Lets a held page go first, then takes things down in reverse order of building: the game
        // uses the proxy, the proxy the sandbox, and both game and sandbox keep files in data_.
        proxy_->Release();
        host_.reset();
        proxy_.reset();
        sandbox_.reset();
        data_.reset();
        engine::Log::SetEcho(true);
    }
    void SetUp() override {
        // The skip returns before the base SetUp. GoogleTest still calls TearDown, which needs
        // nothing but the proxy.
        if (!engine::WebViewService::Current().BrowserAvailable())
            GTEST_SKIP() << "no headless browser on this machine";
        PurchaseSuite::SetUp();
    }
    // Runs even when an assertion ended the test early, so a fault or a held page does not leak
    // into the next row, which shares the proxy.
    void TearDown() override { proxy_->Release(); }

    static bool Until(const std::function<bool()>& done, double seconds = 15) {
        return engine::WebViewService::Current().RunFramesUntil(done, seconds);
    }
    // Empty while there is no web view, which makes PageShown false without a check of its own.
    static std::string Address() {
        return canvas().webView ? canvas().webView->Url() : std::string();
    }
    // Starts a PayPal purchase from the deposit panel; returns once the checkout shows its web
    // view. A page that never answers leaves the view without an address.
    void OpenCheckout() {
        DepositInfoUI::Instance->Show(pack_);
        host_->Frames(1);
        DepositInfoUI::Instance->OnCharge("paypal");
        ASSERT_TRUE(Until([] { return canvas().Shown() && canvas().webView; }));
    }
    static bool PageShown() { return Address().find("/checkout/") != std::string::npos; }
    // The close button of the checkout, as the player presses it.
    static void PressClose() {
        // Searched from the mobile platform object and invoked directly, so the same listeners run
        // as for a real press.
        engine::GameObject* close = canvas().gob_MobilePlatform->Find("Close");
        ASSERT_NE(close, nullptr);
        close->GetComponent<engine::Button>()->onClick.Invoke();
    }

    static inline std::shared_ptr<std::atomic<double>> now_ =
        std::make_shared<std::atomic<double>>(0.0);
    static inline std::unique_ptr<sandbox::SandboxServer> sandbox_;
    static inline std::unique_ptr<FaultyPageProxy> proxy_;
};

TEST_P(FaultSuitePagesTest, ABrokenPageClosesAsFailedAndTheNextCheckoutPaysOnce) {
    const int before = SettledCoins();
    proxy_->Arm();
    proxy_->Set(GetParam().fault);
    // The counter runs on through the file's rows, so the test compares against its value at the
    // start.
    const int broken = proxy_->brokenPages();
    OpenCheckout();
    // Taken while the checkout is open; the journal is searched with it after the close.
    const std::string ref = canvas().OrderRef();
    // The page has been asked for and is broken, or still on its way for a slow one.
    ASSERT_TRUE(Until([&] { return proxy_->brokenPages() > broken; }, 5));
    host_->Frames(30);
    PressClose();
    EXPECT_GT(canvas().buyStatus, 0) << "the close asks for the order's state";
    EXPECT_FALSE(canvas().Shown());
    // A status above 0 right after the close means the query is under way; 2 or more means it has
    // ended. Quiet adds that nothing is still running before the coins are counted.
    ASSERT_TRUE(Until([] { return canvas().buyStatus >= 2 && Quiet(); }));
    EXPECT_TRUE(Told()) << "the checkout ends Failed";
    EXPECT_EQ(PacksBetween(before, SettledCoins()), 0);
    const auto order = PendingOrderJournal::Instance().Find(ref);
    ASSERT_TRUE(order) << ref;
    EXPECT_NE(order->state, order_state::kCredited);

    proxy_->Release();
    // Counted afresh, so the one pack expected below can come from the second checkout alone.
    const int paidBefore = SettledCoins();
    OpenCheckout();
    // The address can change before the page has loaded, and the click below needs the finished
    // document with its pay button.
    ASSERT_TRUE(Until([] { return PageShown() && !canvas().webView->loading(); })) << Address();
    EXPECT_EQ(Address().rfind(proxy_->BaseUrl(), 0), 0u) << "the page came through the proxy";
    // Clicks the page's own button, so the payment travels from the browser through the proxy like
    // a player's.
    canvas().webView->EvaluateJavaScript("document.getElementById('pay').click()");
    // Exactly 3 here, where the broken round took anything from 2 up: this checkout has to end as
    // paid.
    ASSERT_TRUE(Until([] { return canvas().buyStatus == 3 && Quiet(); })) << Address();
    EXPECT_EQ(PacksBetween(paidBefore, SettledCoins()), 1);
    EXPECT_FALSE(canvas().Shown());
}

// Six faults run with payCenter true; Status500 and Hang are repeated with it false.
INSTANTIATE_TEST_SUITE_P(BrokenCheckoutPages, FaultSuitePagesTest,
                         ::testing::Values(PageRow{"Status500", PageFault::Status500, true},
                                           PageRow{"Reset", PageFault::Reset, true},
                                           PageRow{"Hang", PageFault::Hang, true},
                                           PageRow{"Garbage", PageFault::Garbage, true},
                                           PageRow{"Truncate", PageFault::Truncate, true},
                                           PageRow{"Delay", PageFault::Delay, true},
                                           PageRow{"BackendStatus500", PageFault::Status500, false},
                                           PageRow{"BackendHang", PageFault::Hang, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
