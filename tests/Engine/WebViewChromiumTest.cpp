/*
 * Drives a web view inside a running engine, with a real headless browser behind it, through
 * loading, scripting, input, going back, closing, drawing and the loss of the browser. The view's
 * callbacks append to lists in the fixture, and the tests turn engine frames until a list or a
 * flag shows what they wait for, since the browser answers only while frames run. The page server
 * lasts for the whole suite and the browser is shared through ChromiumBrowser, while the engine,
 * the view and the lists are new for each test.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Render/OffscreenRenderer.h"
#include "Engine/WebView/ChromiumBrowser.h"
#include "Engine/WebView/ChromiumProcess.h"
#include "Engine/WebView/WebViewService.h"
#include "Support/PageServer.h"

namespace engine {
namespace {

// One onFinished report. The status is the HTTP status, or 0 when no response came; the url is
// where the load ended, which after a redirect is not the address asked for.
struct Finish {
    int status;
    std::string url;
};

// One engine with one web view on a rectangle that leaves room around it, against pages served
// on loopback, in the real headless browser.
class WebViewChromiumTest : public ::testing::Test {
  protected:
    // Covers x 20 to 420 and y 100 to 700, with y counted up from the bottom of the screen. Tests
    // press 10 units outside the left and bottom edges, so both margins must stay at least that
    // wide.
    static constexpr Rect kRect{20, 100, 400, 600};

    static void SetUpTestSuite() { server_ = new PageServer(); }
    static void TearDownTestSuite() {
        // The browser's kept-alive connections would hold the server's stop for seconds.
        ChromiumBrowser::Shared()->Shutdown();
        delete server_;
        server_ = nullptr;
    }

    // A skip here leaves view_ null, which is harmless because the test body does not run then.
    // The callbacks are in place before a test can start its first load.
    void SetUp() override {
        if (ChromiumProcess::FindExecutable("").empty())
            GTEST_SKIP() << "no Chromium installed";
        view_ = Service().Open();
        view_->SetRect(kRect);
        view_->onStarted = [this](const std::string& url) { started_.push_back(url); };
        view_->onFinished = [this](int status, const std::string& url) {
            finished_.push_back({status, url});
        };
        view_->onError = [this](const std::string& error) { errors_.push_back(error); };
    }

    WebViewService& Service() { return engine_.GetService<WebViewService>(); }
    static std::string Url(const std::string& path) { return server_->Url(path); }

    // Turns engine frames until the condition holds or the seconds run out; false means the time
    // ran out.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        return Service().RunFramesUntil(done, seconds);
    }

    // Waits for one more finish than there was before the call, so finishes left in the list by
    // earlier loads are not mistaken for this one.
    void LoadAndWait(const std::string& path) {
        const size_t before = finished_.size();
        view_->Load(Url(path));
        ASSERT_TRUE(RunUntil([&] { return finished_.size() > before; })) << path;
    }

    // Makes the asynchronous answer look like a return value: the handler fills the locals while
    // RunUntil turns frames. The check is an EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    WebViewResult Evaluate(const std::string& script) {
        WebViewResult result;
        bool done = false;
        view_->EvaluateJavaScript(script, [&](const WebViewResult& r) {
            result = r;
            done = true;
        });
        EXPECT_TRUE(RunUntil([&] { return done; })) << script;
        return result;
    }

    // The centre of a page element, on the screen.
    Vector2 CentreOf(const std::string& selector) {
        // The selector is pasted between single quotes, so it must not contain one itself. An
        // element at x 10 that is 100 wide gives 10 + 100 / 2 = 60, in page coordinates.
        const WebViewResult box =
            Evaluate("(() => { const r = document.querySelector('" + selector +
                     "').getBoundingClientRect(); return [r.x + r.width / "
                     "2, r.y + r.height / 2]; })()");
        const auto xy = nlohmann::json::parse(box.json);
        return view_->PageToScreen(xy[0].get<float>(), xy[1].get<float>());
    }

    // Only queues the two phases; a frame has to run before the page or the game sees them. One
    // frame takes both.
    void Press(Vector2 at) {
        engine_.input().Push({PointerPhase::Began, at, 0, true});
        engine_.input().Push({PointerPhase::Ended, at, 0, true});
    }

    static PageServer* server_;
    // Declared before view_ and so destroyed after it: the test lets go of its view while the
    // service that opened it still exists.
    Engine engine_;
    std::shared_ptr<WebView> view_;
    std::vector<std::string> started_;
    std::vector<Finish> finished_;
    std::vector<std::string> errors_;
};

PageServer* WebViewChromiumTest::server_ = nullptr;

TEST_F(WebViewChromiumTest, LoadsReportStartAndFinishWithStatusAndAddress) {
    struct Case {
        const char* path;
        int status;
        const char* shownPath;
    };
    // The columns are the path asked for, the status expected and the path shown at the end. The
    // redirect expects the 200 of the page it leads to, not the status of the redirect itself.
    const Case cases[] = {
        {"/", 200, "/"}, {"/missing", 404, "/missing"}, {"/redirect", 200, "/second"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // All cases share one view, so the lists are emptied for the exact counts below to speak
        // of this load alone.
        started_.clear();
        finished_.clear();
        LoadAndWait(c.path);
        // A redirect is part of its load: one start, at the address asked for.
        ASSERT_EQ(started_, std::vector<std::string>{Url(c.path)});
        ASSERT_EQ(finished_.size(), 1u);
        EXPECT_EQ(finished_[0].status, c.status);
        EXPECT_EQ(finished_[0].url, Url(c.shownPath));
        EXPECT_EQ(view_->Url(), Url(c.shownPath));
    }
    // A 404 is an answered load, so it reaches onFinished with its status and is no error.
    EXPECT_TRUE(errors_.empty());
}

TEST_F(WebViewChromiumTest, AnUnreachableAddressReportsAnErrorAndFinishesWithoutStatus) {
    // A loopback port nobody listens on: bound, not listening, and held until the end, so no
    // other test's server can take it meanwhile.
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks bind to pick any free one; getsockname then reads back which it was, in
    // network byte order.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    view_->Load(url);
    const bool finished = RunUntil([&] { return !finished_.empty(); });
    // Closed before the assertion, which would leave the test at once on failure and keep the
    // descriptor open.
    close(socketFd);
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished_[0].status, 0);
    EXPECT_EQ(finished_[0].url, url);
    ASSERT_EQ(errors_.size(), 1u);
    // Looks only for Chromium's name of the network error, so the words around it may change.
    EXPECT_NE(errors_[0].find("ERR_CONNECTION_REFUSED"), std::string::npos) << errors_[0];
}

TEST_F(WebViewChromiumTest, EvaluateAnswersValuesAndErrors) {
    LoadAndWait("/");
    struct Case {
        const char* script;
        const char* code;
        const char* data;
        const char* json;
    };
    // data is the value as plain text and json the same value encoded, so a string has quotes only
    // in json. A failed script has code 1, the message in data and null in json.
    const Case cases[] = {
        {"1 + 2", "0", "3", "3"},
        {"document.title", "0", "Index", "\"Index\""},
        {"({a: [1, 'x']})", "0", "{\"a\":[1,\"x\"]}", "{\"a\":[1,\"x\"]}"},
        {"undefined", "0", "", "null"},
        {"throw new Error('bad thing')", "1", "Error: bad thing", "null"},
        {"this is not javascript", "1", "SyntaxError: Unexpected identifier 'is'", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const WebViewResult result = Evaluate(c.script);
        EXPECT_EQ(result.code, c.code);
        // Compares only as many characters as expected, 16 for "Error: bad thing", so that
        // whatever follows the message does not matter.
        EXPECT_EQ(result.data.substr(0, std::string(c.data).size()), c.data);
        EXPECT_EQ(result.json, c.json);
        EXPECT_FALSE(result.identifier.empty());
    }
}

TEST_F(WebViewChromiumTest, AddedScriptRunsInThePageNowAndInLaterDocuments) {
    LoadAndWait("/");
    WebViewResult added;
    view_->AddJavaScript("function all() { document.title = 'all ran'; }",
                         [&](const WebViewResult& r) { added = r; });
    // The code is empty until the answer comes and then "0" or "1", so it serves as the flag for
    // having been answered.
    ASSERT_TRUE(RunUntil([&] { return !added.code.empty(); }));
    EXPECT_EQ(added.code, "0");
    EXPECT_FALSE(added.identifier.empty());
    // The timer lets the script return 'set' before all() runs, and calling it from there shows
    // that the added function is a global of the page.
    EXPECT_EQ(Evaluate("setTimeout(all, 0); 'set'").data, "set");
    ASSERT_TRUE(RunUntil([&] { return Evaluate("document.title").data == "all ran"; }, 5));

    LoadAndWait("/second");
    // A new document starts without the globals of the last one, so the function can be here only
    // if the added script ran again.
    EXPECT_EQ(Evaluate("typeof all").data, "function");

    WebViewResult broken;
    view_->AddJavaScript("function (", [&](const WebViewResult& r) { broken = r; });
    ASSERT_TRUE(RunUntil([&] { return !broken.code.empty(); }));
    EXPECT_EQ(broken.code, "1");
    EXPECT_NE(broken.data.find("SyntaxError"), std::string::npos) << broken.data;
}

TEST_F(WebViewChromiumTest, PressesOnTheRectangleGoToThePageAndOthersToTheGame) {
    LoadAndWait("/");
    Press(CentreOf("#go"));
    // Exactly one frame, so that the button state read next is that of the frame which took the
    // press.
    engine_.Frame();
    // The game never saw that press.
    EXPECT_FALSE(engine_.input().GetMouseButtonUp());
    // An element with an id is also a global of that name in the page, hence the bare go. The
    // press crosses to the browser asynchronously, so the text is polled.
    ASSERT_TRUE(RunUntil([&] { return Evaluate("go.textContent").data == "clicked"; }, 5));

    Press({kRect.x - 10, kRect.y - 10});
    engine_.Frame();
    EXPECT_TRUE(engine_.input().GetMouseButtonUp());

    // A link followed by a press is a load like any other.
    finished_.clear();
    Press(CentreOf("#next"));
    ASSERT_TRUE(RunUntil([&] { return !finished_.empty(); }));
    EXPECT_EQ(finished_[0].url, Url("/second"));
}

TEST_F(WebViewChromiumTest, TypingReachesTheFieldPressedLast) {
    LoadAndWait("/");
    Press(CentreOf("#field"));
    engine_.Frame();
    // The focus has to arrive in the page before keys are offered, or they could come ahead of it.
    ASSERT_TRUE(RunUntil([&] { return Evaluate("document.activeElement.id").data == "field"; }));
    EXPECT_TRUE(engine_.input().OfferKeys({"hé 42", false}));
    // The flag stands for a backspace: it takes the last character off "hé 42" and leaves "hé 4".
    EXPECT_TRUE(engine_.input().OfferKeys({"", true}));
    ASSERT_TRUE(RunUntil([&] { return Evaluate("field.value").data == "hé 4"; }, 5));

    // A press elsewhere takes the focus away: the keys are the game's again.
    Press({kRect.x - 10, kRect.y - 10});
    engine_.Frame();
    EXPECT_FALSE(engine_.input().OfferKeys({"x", false}));
    view_->Hide();
    // The place of the field can still be asked of the hidden page, but a press there no longer
    // gives the page the keys.
    Press(CentreOf("#field"));
    engine_.Frame();
    EXPECT_FALSE(engine_.input().OfferKeys({"x", false}));
}

TEST_F(WebViewChromiumTest, BackLoadsThePreviousPageAgain) {
    LoadAndWait("/");
    view_->GoBack();  // nothing before the first page
    LoadAndWait("/second");
    started_.clear();
    finished_.clear();
    view_->GoBack();
    ASSERT_TRUE(RunUntil([&] { return !finished_.empty(); }));
    EXPECT_EQ(started_, std::vector<std::string>{Url("/")});
    EXPECT_EQ(finished_[0].url, Url("/"));
    EXPECT_EQ(Evaluate("document.title").data, "Index");
    finished_.clear();
    view_->GoBack();
    // There is no event to wait for when nothing should happen, so frames run for 0.3 seconds to
    // give an unwanted load time to show itself. The result is false by design and ignored.
    RunUntil([] { return false; }, 0.3);
    EXPECT_TRUE(finished_.empty());
    EXPECT_EQ(view_->Url(), Url("/"));
}

// The page goes on to another document by itself as its load finishes, while the picture of
// the finished page is still being taken: the browser never answers for the document gone.
TEST_F(WebViewChromiumTest, APageThatGoesOnByItselfAsItFinishesIsNotLeftBusy) {
    // Whether the picture is still outstanding depends on timing, so the sequence is repeated.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        finished_.clear();
        LoadAndWait("/");
        // In the frame that told of the finish, before the picture can have come.
        view_->EvaluateJavaScript("location.href = '/second'", {});
        // One finish is that of the first page, the other that of the page the script went on to.
        ASSERT_TRUE(RunUntil([&] { return finished_.size() == 2; }));
        EXPECT_EQ(view_->Url(), Url("/second"));
        // Well within the time after which a quiet tab stops counting as busy.
        EXPECT_TRUE(RunUntil([&] { return !view_->Busy(); }, 4));
    }
}

TEST_F(WebViewChromiumTest, WindowCloseAsksTheGameWhichDecides) {
    LoadAndWait("/closing");
    int asked = 0;
    bool allow = false;
    // The returned value decides whether the tab closes. It is read through a reference, so the
    // test can change the answer between the two requests.
    view_->onCloseRequested = [&] {
        ++asked;
        return allow;
    };
    Press(CentreOf("#close"));
    ASSERT_TRUE(RunUntil([&] { return asked == 1; }));
    EXPECT_FALSE(view_->closed());
    // An answer from the page proves that the refused close left the tab alive.
    EXPECT_EQ(Evaluate("1").code, "0");

    allow = true;
    view_->EvaluateJavaScript("window.close()");
    ASSERT_TRUE(RunUntil([&] { return asked == 2; }));
    EXPECT_TRUE(view_->closed());
    // The service drops a closed view even though the test still holds it in view_.
    EXPECT_TRUE(Service().Views().empty());
    // Nothing the closed tab still owed keeps scripts waiting.
    EXPECT_TRUE(RunUntil([&] { return !Service().Busy(); }, 2));
}

TEST_F(WebViewChromiumTest, ScreencastPicturesAreDrawnOnTheRectangleAboveTheScene) {
    LoadAndWait("/");
    const auto red = [](Picture::Pixel p) { return p.r > 200 && p.g < 60 && p.b < 60; };
    // There is no frame until the first picture arrives. The pixel tested lies 5 in from the far
    // corner, at 395, 595 of a 400 by 600 picture.
    ASSERT_TRUE(RunUntil([&] {
        const auto frame = view_->Frame();
        return frame && red(frame->At(frame->width - 5, frame->height - 5));
    }));
    EXPECT_EQ(view_->Frame()->width, static_cast<int>(kRect.width));
    EXPECT_EQ(view_->Frame()->height, static_cast<int>(kRect.height));

    OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.Draw(engine_));
    const Picture shot = *renderer.Read();
    // Picture rows count down from the top while the rectangle counts up from the bottom. On a
    // screen 1000 high the rectangle's upper edge, at 700, is row 300, and the sample 500 below it
    // is still inside.
    const int top = engine_.input().screenHeight - static_cast<int>(kRect.y + kRect.height);
    EXPECT_TRUE(red(shot.At(static_cast<int>(kRect.x) + 300, top + 500)));
    EXPECT_FALSE(red(shot.At(static_cast<int>(kRect.x) - 5, top + 500)));
    EXPECT_FALSE(red(shot.At(static_cast<int>(kRect.x) + 300, top - 5)));

    view_->Hide();
    ASSERT_TRUE(renderer.Draw(engine_));
    EXPECT_FALSE(red(renderer.Read()->At(static_cast<int>(kRect.x) + 300, top + 500)));
}

TEST_F(WebViewChromiumTest, EndingTheBrowserRemovesItsProfileAndEveryPageHearsOfIt) {
    LoadAndWait("/");
    auto browser = ChromiumBrowser::Shared();
    // Both are noted before the shutdown, as the checks afterwards need the old process and the
    // old directory.
    const pid_t pid = browser->pid();
    const std::string profile = browser->profile();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(std::filesystem::exists(profile));
    browser->Shutdown();
    EXPECT_FALSE(std::filesystem::exists(profile));
    // Signal 0 delivers nothing and only asks whether the process exists. An ended child that was
    // not waited for would still count, so this also shows it was reaped.
    EXPECT_NE(kill(pid, 0), 0);
    ASSERT_TRUE(RunUntil([&] { return view_->closed(); }));
    ASSERT_FALSE(errors_.empty());

    // The next web view starts a browser of its own again.
    auto again = Service().Open();
    bool done = false;
    again->onFinished = [&](int, const std::string&) { done = true; };
    again->Load(Url("/second"));
    ASSERT_TRUE(RunUntil([&] { return done; }));
    // The shared browser object is the same as before, but its new process has a different profile
    // directory.
    EXPECT_NE(browser->profile(), profile);
}

}  // namespace
}  // namespace engine
