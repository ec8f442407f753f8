/*
 * Checks that a web view in a real headless browser never connects to a foreign host over plain
 * http, whether the whole page tries to leave or only a frame in it points there. A loopback
 * server hands out pages aimed at that host, and the host counts the connections it gets. Each
 * test provokes the attempt, lets the browser come to rest and then expects a count of zero and a
 * page that still works. The browser must start after the suite's own network exists and end
 * before it is removed.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/WebView/ChromiumBrowser.h"
#include "Engine/WebView/ChromiumProcess.h"
#include "Engine/WebView/WebViewService.h"
#include "Support/OwnNetwork.h"
#include "Support/TestServer.h"

namespace engine {
namespace {

// Pages on loopback that send the view to plain http on a host that is not: by script, by a
// redirect, by a link the player taps, and in a frame beside one from loopback.
class AwayPages {
  public:
    // The addresses are copied into the handlers as strings, so the handlers do not depend on the
    // foreign host object once construction is over.
    explicit AwayPages(const ForeignHost& foreign) {
        const std::string away = foreign.Url("/link");
        // With no margin and a block of 300 by 200, the link covers the page's upper left corner,
        // which lets a test tap it at a fixed point.
        server_.Get("/start", [away](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body style='margin:0'><a id='away' href='" + away +
                                "' style='display:block;width:300px;height:200px'>away</a>"
                                "</body></html>",
                            "text/html");
        });
        const std::string redirect = foreign.Url("/redirected");
        server_.Get("/redirect-away", [redirect](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(redirect);
        });
        const std::string frame = foreign.Url("/frame");
        // The far frame is the one to be stopped. The near one comes from the same origin as the
        // page, so a script can read its content to show that it loaded.
        server_.Get("/framed", [frame](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body><iframe id='far' src='" + frame +
                                "'></iframe><iframe id='near' src='/inner'></iframe></body></html>",
                            "text/html");
        });
        server_.Get("/inner", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>inner</body></html>", "text/html");
        });
        // Started last, when all the routes are in place.
        server_.Start();
    }
    AwayPages(const AwayPages&) = delete;
    AwayPages& operator=(const AwayPages&) = delete;

    std::string Url(const std::string& path) const { return server_.Url(path); }

  private:
    TestServer server_;
};

// The real headless browser in a network of the test's own, where the host that is not
// loopback is a listener of the test: every way a page has of leaving for it is stopped before
// anything connects there.
class WebViewNavigationTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // A browser started earlier by this process lives in the machine's network.
        ChromiumBrowser::Shared()->Shutdown();
        network_ = new OwnNetwork();
        // With a problem in the network, foreign_ and pages_ stay null and each test skips itself
        // in SetUp.
        if (network_->problem().empty()) {
            foreign_ = new ForeignHost();
            pages_ = new AwayPages(*foreign_);
        }
    }
    static void TearDownTestSuite() {
        // Taken down in the reverse order of use: the browser first, then the servers it talked
        // to, then the network they lived in. Deleting the null pointers of a skipped suite does
        // nothing.
        ChromiumBrowser::Shared()->Shutdown();
        delete pages_;
        delete foreign_;
        delete network_;
        pages_ = nullptr;
        foreign_ = nullptr;
        network_ = nullptr;
    }

    void SetUp() override {
        // Has to come before foreign_ is used below, since that is null when the network could not
        // be set up.
        if (!network_->problem().empty())
            GTEST_SKIP() << network_->problem();
        if (ChromiumProcess::FindExecutable("").empty())
            GTEST_SKIP() << "no Chromium installed";
        ASSERT_TRUE(foreign_->listening());
        Log::SetEcho(false);
        view_ = Service().Open();
        view_->SetRect({0, 0, 400, 600});
        view_->onFinished = [this](int status, const std::string& url) {
            finished_.push_back({status, url});
        };
        view_->onError = [this](const std::string& error) { errors_.push_back(error); };
        view_->onRefused = [this](const std::string& url) { refused_.push_back(url); };
    }
    // The echo setting is not part of the fixture and would outlast the test, so it is turned back
    // on; this runs after a skipped SetUp too.
    void TearDown() override { Log::SetEcho(true); }

    WebViewService& Service() { return engine_.GetService<WebViewService>(); }
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        return Service().RunFramesUntil(done, seconds);
    }
    // Only for pages expected to finish; a load that ends in a refusal is started with Load
    // directly and awaited through refused_.
    void LoadAndWait(const std::string& path) {
        const size_t before = finished_.size();
        view_->Load(pages_->Url(path));
        ASSERT_TRUE(RunUntil([&] { return finished_.size() > before; })) << path;
    }
    // Returns only the data text, so the message of a failed script would come back in the same
    // way as a value.
    std::string Evaluate(const std::string& script) {
        std::string data;
        bool done = false;
        view_->EvaluateJavaScript(script, [&](const WebViewResult& r) {
            data = r.data;
            done = true;
        });
        EXPECT_TRUE(RunUntil([&] { return done; })) << script;
        return data;
    }
    // The browser has nothing left to do for the page, so a connection it was going to make
    // would have been made.
    void Settle() {
        EXPECT_TRUE(RunUntil([&] { return !Service().Busy(); }));
    }

    struct Finish {
        int status;
        std::string url;
    };

    static OwnNetwork* network_;
    static ForeignHost* foreign_;
    static AwayPages* pages_;
    Engine engine_;
    std::shared_ptr<WebView> view_;
    std::vector<Finish> finished_;
    std::vector<std::string> errors_, refused_;
};

OwnNetwork* WebViewNavigationTest::network_ = nullptr;
ForeignHost* WebViewNavigationTest::foreign_ = nullptr;
AwayPages* WebViewNavigationTest::pages_ = nullptr;

TEST_F(WebViewNavigationTest, TheMainFrameIsStoppedOnEveryWayOffTheMachine) {
    struct Case {
        const char* name;
        std::function<void()> leave;
        std::string refusedUrl;
    };
    // Each case holds the action that tries to leave and the address that must be reported as
    // refused. For the redirect that is the target, not the loopback address the view was told to
    // load.
    const std::vector<Case> cases = {
        {"a script",
         [&] {
             LoadAndWait("/start");
             view_->EvaluateJavaScript("location.href = '" + foreign_->Url("/script") + "'");
         },
         foreign_->Url("/script")},
        {"a redirect", [&] { view_->Load(pages_->Url("/redirect-away")); },
         foreign_->Url("/redirected")},
        {"a tapped link",
         [&] {
             LoadAndWait("/start");
             // The point 100, 100 in the page lies within the 300 by 200 link.
             const Vector2 at = view_->PageToScreen(100, 100);
             engine_.input().Push({PointerPhase::Began, at, 0, true});
             engine_.input().Push({PointerPhase::Ended, at, 0, true});
         },
         foreign_->Url("/link")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before the attempt, because the cases share one view and exactly one refusal is
        // expected of each.
        refused_.clear();
        errors_.clear();
        c.leave();
        EXPECT_TRUE(RunUntil([&] { return !refused_.empty(); }));
        // Compares the whole list, so a second report of the same refusal would fail as well.
        EXPECT_EQ(refused_, std::vector<std::string>{c.refusedUrl});
        // Said once, as the refusal it is.
        EXPECT_TRUE(errors_.size() == 1 && errors_[0].starts_with("refused: "))
            << testing::PrintToString(errors_);
        // Must come before the count is read: a zero taken while the browser was still working
        // would prove nothing.
        Settle();
        EXPECT_EQ(foreign_->connections(), 0) << testing::PrintToString(foreign_->Requests());
        // The view is still a working page.
        EXPECT_EQ(Evaluate("1 + 1"), "2");
    }
}

TEST_F(WebViewNavigationTest, AFrameOffTheMachineIsStoppedAndTheRestOfThePageLoads) {
    LoadAndWait("/framed");
    Settle();
    // The page itself finishes normally, with its own status and address, although one of its
    // frames was stopped.
    EXPECT_EQ(finished_.back().status, 200);
    EXPECT_EQ(finished_.back().url, pages_->Url("/framed"));
    EXPECT_TRUE(refused_.empty()) << "a frame's way is no end of the page";
    EXPECT_EQ(foreign_->connections(), 0) << testing::PrintToString(foreign_->Requests());
    EXPECT_EQ(Evaluate("document.getElementById('near').contentDocument.body.textContent"),
              "inner");
}

}  // namespace
}  // namespace engine
