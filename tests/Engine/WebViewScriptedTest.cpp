/*
 * Drives web views against a scripted browser whose answers, script results and close requests
 * each test sets by hand, then checks the callbacks, input routing and drawing that follow. A test
 * opens a view through the service, prepares the scripted page behind it and advances the engine
 * frame by frame, since page events and script results arrive during a frame and not inside the
 * call that caused them. The recording callbacks append to one shared log, so the order of events
 * can be compared as plain strings. LastPage() gives the page of the view opened most recently, so
 * tests fetch it before opening another.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Render/OffscreenRenderer.h"
#include "Engine/WebView/ScriptedWebBrowser.h"
#include "Engine/WebView/WebViewService.h"

namespace engine {
namespace {

// Web views over the scripted back-end: what the engine itself does with pages, whatever
// browser is behind them.
class WebViewScriptedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fixture keeps its own handle, so tests can go on scripting pages after the service
        // has been given the browser.
        browser_ = std::make_shared<ScriptedWebBrowser>();
        Service().UseBrowser(browser_);
    }

    WebViewService& Service() { return engine_.GetService<WebViewService>(); }

    // The callbacks write into the fixture's log, so a test that opens several views in a loop
    // must clear the log between cases to see one view's events alone.
    std::shared_ptr<WebView> OpenRecorded() {
        auto view = Service().Open();
        view->onStarted = [this](const std::string& url) { log_.push_back("started " + url); };
        view->onFinished = [this](int status, const std::string& url) {
            log_.push_back("finished " + std::to_string(status) + " " + url);
        };
        view->onError = [this](const std::string& error) { log_.push_back("error " + error); };
        return view;
    }

    // Only queues the event. Tests look for its effect after the next Frame().
    void Press(PointerPhase phase, Vector2 at) { engine_.input().Push({phase, at, 0, true}); }

    Engine engine_;
    std::shared_ptr<ScriptedWebBrowser> browser_;
    std::vector<std::string> log_;
};

TEST_F(WebViewScriptedTest, PageEventsArriveInLaterDeliverySteps) {
    struct Case {
        int status;
        std::vector<std::string> afterTwoFrames;
    };
    const std::string url = "https://pay.example/checkout";
    // Status 0 stands for a page that never answered. Its error comes before the finish, and both
    // arrive in the same second frame.
    const Case cases[] = {
        {200, {"started " + url, "finished 200 " + url}},
        {404, {"started " + url, "finished 404 " + url}},
        {0, {"started " + url, "error no answer", "finished 0 " + url}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        log_.clear();
        browser_->statuses[url] = c.status;
        auto view = OpenRecorded();
        view->Load(url);
        // Load() must not call back from inside itself, yet the service already counts as busy.
        // The start is then delivered in the first frame and the finish in the second.
        EXPECT_TRUE(log_.empty());
        EXPECT_TRUE(Service().Busy());
        engine_.Frame();
        EXPECT_EQ(log_, std::vector<std::string>{"started " + url});
        EXPECT_TRUE(view->loading());
        engine_.Frame();
        EXPECT_EQ(log_, c.afterTwoFrames);
        EXPECT_FALSE(view->loading());
        EXPECT_FALSE(Service().Busy());
        EXPECT_EQ(view->Url(), url);
    }
}

TEST_F(WebViewScriptedTest, OnlySecureOrLoopbackAddressesAreLoaded) {
    struct Case {
        const char* url;
        bool loaded;
    };
    // Plain http is accepted for the two loopback hosts, with or without a port, and refused for
    // any other host here.
    const Case cases[] = {
        {"https://pay.example/checkout?id=1", true},
        {"http://127.0.0.1:8080/page", true},
        {"http://localhost/page", true},
        {"about:blank", true},
        {"http://pay.example/checkout", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        log_.clear();
        auto view = OpenRecorded();
        view->Load(c.url);
        engine_.RunFrames(2);
        // Each case opens a fresh view, so this counts the loads of one page. A refused address
        // must be stopped before it reaches the browser, not merely reported.
        EXPECT_EQ(browser_->LastPage()->loads.size(), c.loaded ? 1u : 0u);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test and the rest of the message is free to vary.
        const bool refused = !log_.empty() && log_[0].rfind("error refused", 0) == 0;
        EXPECT_EQ(refused, !c.loaded) << (log_.empty() ? "" : log_[0]);
    }
}

TEST_F(WebViewScriptedTest, ScriptResultsCarryTheirCodeIdentifierAndData) {
    // The evaluator leaves the identifier empty, so the ones checked below are put in on the way
    // back to the handler.
    browser_->evaluator = [](const std::string& url, const std::string& script) {
        if (script == "fail")
            return WebViewResult{WebViewResult::kScriptError, "", "Error: no", "null"};
        return WebViewResult{WebViewResult::kOk, "", url + "|" + script, "null"};
    };
    auto view = Service().Open();
    view->Load("https://pay.example/a");
    engine_.RunFrames(2);
    std::vector<WebViewResult> results;
    auto keep = [&](const WebViewResult& r) { results.push_back(r); };
    view->AddJavaScript("function all() {}", keep);
    view->EvaluateJavaScript("fail", keep);
    view->EvaluateJavaScript("setTimeout(all,1000);", keep);
    // Nothing is answered inside the calls. One frame then delivers all three results in the order
    // they were asked for.
    EXPECT_TRUE(results.empty());
    engine_.Frame();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].code, "0");
    EXPECT_EQ(results[0].identifier, "script-1");
    EXPECT_EQ(results[1].code, "1");
    EXPECT_EQ(results[1].data, "Error: no");
    // The evaluator joins address and script with a bar, which shows that the script reached the
    // page unaltered and ran against the loaded address.
    EXPECT_EQ(results[2].data, "https://pay.example/a|setTimeout(all,1000);");
    EXPECT_NE(results[1].identifier, results[2].identifier);
}

TEST_F(WebViewScriptedTest, ThePageAsksToCloseAndTheGameDecides) {
    struct Case {
        const char* name;
        bool hasHandler;
        bool answer;
        bool closes;
    };
    // Without a handler the page's wish is granted, so the answer column means nothing in the
    // first case.
    const Case cases[] = {
        {"no handler", false, false, true},
        {"handler keeps it", true, false, false},
        {"handler lets it go", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = Service().Open();
        int asked = 0;
        if (c.hasHandler)
            view->onCloseRequested = [&] {
                ++asked;
                return c.answer;
            };
        browser_->LastPage()->RequestClose();
        // After the frame this pointer is only compared, never followed, because closing the view
        // removes its page from the browser.
        ScriptedWebPage* page = browser_->LastPage();
        engine_.Frame();
        EXPECT_EQ(asked, c.hasHandler ? 1 : 0);
        EXPECT_EQ(view->closed(), c.closes);
        EXPECT_EQ(browser_->LastPage() == page, !c.closes);
        // Ends the view that its handler kept open. In the other cases the view is closed already
        // and this is a second Close().
        view->Close();
    }
}

TEST_F(WebViewScriptedTest, ACallbackThatClosesTheViewEndsWhatWasStillToCome) {
    auto view = OpenRecorded();
    view->Load("https://pay.example/a");
    engine_.Frame();
    bool resultSeen = false;
    // Asked after the start was delivered, so the result is still pending when the finish callback
    // closes the view.
    view->EvaluateJavaScript("x", [&](const WebViewResult&) { resultSeen = true; });
    // Replaces the recording callback. The view is captured by reference because a shared_ptr copy
    // held inside the view's own callback would form a cycle and keep it alive.
    view->onFinished = [&](int, const std::string&) { view->Close(); };
    engine_.RunFrames(3);
    EXPECT_TRUE(view->closed());
    EXPECT_FALSE(resultSeen);
    EXPECT_TRUE(browser_->pages().empty());
}

TEST_F(WebViewScriptedTest, DroppingTheLastHandleClosesThePage) {
    auto view = Service().Open();
    ASSERT_EQ(browser_->pages().size(), 1u);
    view.reset();
    // The page goes at once, without a frame, so the service holds no owning handle. Its list of
    // views is checked only after a frame has run.
    EXPECT_TRUE(browser_->pages().empty());
    engine_.Frame();
    EXPECT_TRUE(Service().Views().empty());
}

TEST_F(WebViewScriptedTest, PressesOnTheTopmostShownViewGoToItsPageInPageCoordinates) {
    auto lower = Service().Open();
    ScriptedWebPage* lowerPage = browser_->LastPage();
    auto upper = Service().Open();
    ScriptedWebPage* upperPage = browser_->LastPage();
    lower->SetRect({0, 0, 300, 300});
    upper->SetRect({100, 100, 300, 300});
    EXPECT_EQ(upperPage->width, 300);

    // Where both lie the later one takes it; a press held and dragged off it stays its own.
    Press(PointerPhase::Began, {150, 350});
    // The point (500, 50) is outside the upper rectangle, which spans 100 to 400 on both axes, yet
    // the move and the release still go to the page that took the press.
    Press(PointerPhase::Moved, {500, 50});
    Press(PointerPhase::Ended, {500, 50});
    engine_.Frame();
    ASSERT_EQ(upperPage->mice.size(), 3u);
    EXPECT_TRUE(lowerPage->mice.empty());
    EXPECT_EQ(upperPage->mice[0].kind, WebMouse::Kind::Press);
    // Page x is 150 - 100 = 50. Page y counts down from the rectangle's top edge at 100 + 300 =
    // 400, so 400 - 350 = 50.
    EXPECT_FLOAT_EQ(upperPage->mice[0].x, 50);
    EXPECT_FLOAT_EQ(upperPage->mice[0].y, 50);
    EXPECT_EQ(upperPage->mice[2].kind, WebMouse::Kind::Release);
    // A press taken by a view must not also show up as the game's mouse button.
    EXPECT_FALSE(engine_.input().GetMouseButtonUp());

    // Hidden, it lets presses through to the view below it.
    upper->Hide();
    Press(PointerPhase::Began, {150, 150});
    Press(PointerPhase::Ended, {150, 150});
    engine_.Frame();
    // The point (150, 150) lies in both rectangles. The hidden view stays at its earlier three
    // events, and the lower one gets the press and the release.
    EXPECT_EQ(upperPage->mice.size(), 3u);
    EXPECT_EQ(lowerPage->mice.size(), 2u);

    // Outside every view the press is the game's.
    Press(PointerPhase::Began, {450, 450});
    Press(PointerPhase::Ended, {450, 450});
    engine_.Frame();
    EXPECT_TRUE(engine_.input().GetMouseButtonUp());
}

TEST_F(WebViewScriptedTest, KeysGoToTheViewPressedLastUntilAPressLandsElsewhere) {
    auto view = Service().Open();
    ScriptedWebPage* page = browser_->LastPage();
    view->SetRect({0, 0, 200, 200});
    // No view has been pressed yet, so the keys are not taken and remain the game's.
    EXPECT_FALSE(engine_.input().OfferKeys({"a", false}));
    Press(PointerPhase::Began, {50, 50});
    Press(PointerPhase::Ended, {50, 50});
    engine_.Frame();
    EXPECT_TRUE(engine_.input().OfferKeys({"4242", false}));
    EXPECT_TRUE(engine_.input().OfferKeys({"", true}));
    EXPECT_EQ(page->typed, "4242");
    EXPECT_EQ(page->backspaces, 1);
    // The point (300, 300) is outside the 200 by 200 view, so this press takes the keys away from
    // it.
    Press(PointerPhase::Began, {300, 300});
    Press(PointerPhase::Ended, {300, 300});
    engine_.Frame();
    EXPECT_FALSE(engine_.input().OfferKeys({"x", false}));
    EXPECT_EQ(page->typed, "4242");
}

TEST_F(WebViewScriptedTest, ThePicturesOfShownViewsAreDrawnOnTheirRectanglesLaterOnTop) {
    auto solid = [](int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        Picture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
        for (size_t i = 0; i < p.rgba.size(); i += 4) {
            p.rgba[i] = r;
            p.rgba[i + 1] = g;
            p.rgba[i + 2] = b;
            p.rgba[i + 3] = 255;
        }
        return p;
    };
    auto lower = Service().Open();
    browser_->LastPage()->ShowPicture(solid(100, 100, 255, 0, 0));
    auto upper = Service().Open();
    browser_->LastPage()->ShowPicture(solid(50, 50, 0, 0, 255));
    lower->SetRect({0, 0, 200, 200});  // the picture is stretched to fill it
    upper->SetRect({100, 100, 100, 100});
    // Picture rows count from the top and view rectangles from the bottom, so a point at height y
    // is read from row h - y.
    const int h = engine_.input().screenHeight;

    OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.Draw(engine_));
    Picture shot = *renderer.Read();
    // Sampled in turn: (50, 50) lies in the lower view alone, (150, 150) in both with the later
    // one on top, and (250, 50) outside both.
    EXPECT_EQ(shot.At(50, h - 50), (Picture::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(shot.At(150, h - 150), (Picture::Pixel{0, 0, 255, 255}));
    EXPECT_EQ(shot.At(250, h - 50), (Picture::Pixel{0, 0, 0, 255}));

    upper->Hide();
    ASSERT_TRUE(renderer.Draw(engine_));
    EXPECT_EQ(renderer.Read()->At(150, h - 150), (Picture::Pixel{255, 0, 0, 255}));
    // A window redraws only when the fingerprint changes: a new picture must change it.
    const uint64_t before = renderer.Fingerprint(engine_);
    EXPECT_EQ(renderer.Fingerprint(engine_), before);
    // The first page belongs to the lower view. Its 10 by 10 picture is stretched over the same
    // rectangle, so (150, 150) turns green while the upper view is still hidden.
    browser_->pages()[0]->ShowPicture(solid(10, 10, 0, 255, 0));
    EXPECT_NE(renderer.Fingerprint(engine_), before);
    ASSERT_TRUE(renderer.Draw(engine_));
    EXPECT_EQ(renderer.Read()->At(150, h - 150), (Picture::Pixel{0, 255, 0, 255}));
}

TEST_F(WebViewScriptedTest, WithoutABrowserViewsStayEmptyAndSaySo) {
    struct Case {
        const char* name;
        bool disable;
        bool available;
    };
    const Case cases[] = {{"turned off", true, true}, {"none installed", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own engine, so turning the service off in one cannot affect the next.
        Engine engine;
        auto& service = engine.GetService<WebViewService>();
        auto browser = std::make_shared<ScriptedWebBrowser>();
        browser->available = c.available;
        service.UseBrowser(browser);
        if (c.disable)
            service.Disable();
        EXPECT_FALSE(service.BrowserAvailable());
        auto view = service.Open();
        std::vector<std::string> errors;
        // Attached after Open() has already failed to get a page, and still in time to hear the
        // single error.
        view->onError = [&](const std::string& e) { errors.push_back(e); };
        view->Load("https://pay.example/");
        engine.Frame();
        EXPECT_TRUE(view->closed());
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_TRUE(browser->pages().empty());
    }
}

}  // namespace
}  // namespace engine
