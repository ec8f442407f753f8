/*
 * Drives the web checkout panel over a scripted browser and checks page loading, end detection,
 * the single confirmation, page scripts, refused addresses and the fallback to the system browser.
 * The fixture builds the deposit scene on an engine stepped by hand; a test calls Show with a pack
 * and parameters, runs frames, then acts as the page (Navigate, RequestClose) or as the player
 * (Press, OnClose). Outcomes are read from buyStatus, Shown, webView and a failure counter fed by
 * the fixture's own callback. The last two tests exercise WebCheckoutParams alone, with no scene.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Notices.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "App/Scene/SceneParts.h"
#include "Deposit/WebCheckout/WebCheckoutCanvas.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/Platform.h"
#include "Engine/UI/Button.h"
#include "Engine/WebView/ScriptedWebBrowser.h"
#include "Engine/WebView/WebViewService.h"
#include "Net/Api/ApiHttpManager.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/PayCenter/PayCenterHttpManager.h"
#include "Util/HelperFuncs.h"

namespace {

using engine::ScriptedWebBrowser;
using engine::ScriptedWebPage;
using engine::WebViewResult;

constexpr const char* kPage = "https://pay.example/checkout?order=7";
constexpr const char* kEnd = "https://pay.example/return/done?order=7";

// Takes the source in clear and stores it as Base64, the form DeBase64JS decodes, so a test can
// compare what reaches the page with the plain text it passed in.
JavaScript Script(const std::string& marker, const std::string& source) {
    JavaScript entry;
    entry.sub_string = marker;
    entry.script = HelperFuncs::StringToBase64String(source);
    return entry;
}

// The checkout as the scene lays it out, over the scripted pages, on the manual clock. No
// backend answers here: what is checked is what the checkout asks for and when.
class WebCheckoutCanvasTest : public ::testing::Test {
  protected:
    // The scripted browser, the config and both transports exist before BuildDeposit runs, so the
    // scene finds them from its first frame on. Log echo is a static setting, which is why the
    // destructor turns it back on for the tests that follow.
    WebCheckoutCanvasTest() {
        engine::Log::SetEcho(false);
        browser = std::make_shared<ScriptedWebBrowser>();
        engine.GetService<engine::WebViewService>().UseBrowser(browser);
        config = engine.CreateObject("FunctionDefine")->AddComponent<FunctionDefine>();
        // Both transports, with no service behind them: what is sent is seen, never answered well.
        engine.CreateObject("ApiHttpManager")->AddComponent<ApiHttpManager>();
        engine.CreateObject("PayCenterHttpManager")->AddComponent<PayCenterHttpManager>();
        // This callback is the one place that raises failures, so the counter tells how many times
        // a checkout was reported as a failed charge.
        config->chargeFailCallBackParams1.Add(
            {this, "count", [this](const Commodity&) { ++failures; }});
        scene::BuildDeposit(engine);
        engine.Frame();
        pack.id = 4;
        pack.amount = 9.99;
        params.deposite_type = "paypal";
        params.order_id = "app-7";
        params.order_no = "PC-7";
        params.url = kPage;
        // kEnd contains "/return/done" while kPage contains neither marker, so loading the first
        // page cannot end a checkout and navigating to kEnd does.
        params.sub_string = std::vector<std::string>{"/return/done", "/return/cancel"};
    }
    ~WebCheckoutCanvasTest() override { engine::Log::SetEcho(true); }

    WebCheckoutCanvas& canvas() { return *WebCheckoutCanvas::Instance; }
    ScriptedWebPage* page() { return browser->LastPage(); }
    // Steps 60 frames for each second. Adding 0.5 rounds to the nearest frame, since the cast
    // alone would drop one when the product falls just under a whole number: 1.2 seconds gives
    // 72.5, cut to 72 frames.
    void RunSeconds(double seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i)
            engine.Frame();
    }
    // Calls the button's onClick directly, with no pointer or hit test, so a press still reaches
    // the handler after the panel is hidden. ASSERT_NE returns from this helper alone: a wrong
    // path fails the test, but the caller goes on with its next line.
    void Press(engine::GameObject* root, const std::string& path) {
        engine::GameObject* object = root->Find(path);
        ASSERT_NE(object, nullptr) << path;
        object->GetComponent<engine::Button>()->onClick.Invoke();
    }

    engine::Engine engine;
    std::shared_ptr<ScriptedWebBrowser> browser;
    FunctionDefine* config = nullptr;
    int failures = 0;
    Commodity pack;
    WebCheckoutParams params;
};

TEST_F(WebCheckoutCanvasTest, ShowLoadsThePageInAFreshWebViewOnTheTemplatesRectangle) {
    canvas().Show(pack, params);
    RunSeconds(0.1);
    EXPECT_TRUE(canvas().Shown());
    EXPECT_FALSE(canvas().browserMode);
    EXPECT_FALSE(canvas().gob_Editor->activeSelf());
    ASSERT_NE(page(), nullptr);
    // Comparing the whole list also proves the page was loaded once, not again on later frames.
    EXPECT_EQ(page()->loads, std::vector<std::string>{kPage});
    EXPECT_GT(page()->width, 0);
    EXPECT_GT(page()->height, 0);
    EXPECT_EQ(canvas().webView->Url(), kPage);
    EXPECT_EQ(canvas().desc->text, kPage);
}

// The confirmation goes to the order's own service (a pay-center order carries its order
// number), whatever the deployment's default.
TEST_F(WebCheckoutCanvasTest, TheEndMarkerSendsOneConfirmationAndHidesThePanel) {
    for (bool payCenter : {false, true}) {
        SCOPED_TRACE(payCenter ? "pay center" : "game backend");
        // The default is set to the opposite of the order's own kind, so a confirmation routed by
        // the default instead of by the order would be caught in both rounds.
        config->isPayCenter = !payCenter;
        params.order_id = payCenter ? "app-7" : "game-7";
        // With no order number, OrderRef falls back to order_id: "game-7" here, against "PC-7" for
        // the pay-center order.
        params.order_no = payCenter ? "PC-7" : "";
        const int before = failures;
        // The second round reuses the canvas on which the first ended with buyStatus 3, so the
        // check for 0 below also shows that Show starts the state afresh.
        canvas().Show(pack, params);
        RunSeconds(1.2);
        EXPECT_EQ(canvas().buyStatus, 0) << "the page has not ended yet";
        EXPECT_EQ(canvas().OrderRef(), payCenter ? "PC-7" : "game-7");
        page()->Navigate(kEnd);
        RunSeconds(1.2);
        EXPECT_GT(canvas().buyStatus, 0);
        EXPECT_FALSE(canvas().Shown());
        // Whatever comes next while the answer is on its way sends nothing more.
        canvas().OnClose(true);
        canvas().ConfirmCommit(canvas().OrderRef(), 1, kEnd, "");
        RunSeconds(3);
        // No game backend answers here: its confirmation ends without an answer, which is no
        // failure of an order that may be paid; the pay center's keeps retrying meanwhile.
        EXPECT_EQ(failures, before);
        EXPECT_EQ(canvas().buyStatus, payCenter ? 1 : 3);
        EXPECT_EQ(canvas().webView, nullptr);
    }
}

TEST_F(WebCheckoutCanvasTest, ACheckoutWithoutEndMarkersEndsOnlyByClosing) {
    // Without markers CheckChargeEnd is false for every address, so kEnd, which ends the checkout
    // in other tests, is just another page here.
    params.sub_string.reset();
    canvas().Show(pack, params);
    RunSeconds(0.1);
    page()->Navigate(kEnd);
    RunSeconds(2.5);
    EXPECT_EQ(canvas().buyStatus, 0);
    EXPECT_TRUE(canvas().Shown());
    // Taken before closing, because afterwards the page may be gone and LastPage may no longer
    // return it.
    ScriptedWebPage* shown = page();
    Press(canvas().gob_MobilePlatform.get(), "Close");
    // The second close arrives when the checkout has already ended; it must neither bring the
    // panel back nor count as a failure.
    Press(canvas().gob_MobilePlatform.get(), "Toolbar/Close");
    EXPECT_GT(canvas().buyStatus, 0) << "a close still asks for the order's state";
    EXPECT_FALSE(canvas().Shown());
    RunSeconds(3);
    EXPECT_EQ(failures, 0) << "a question with no answer yet is no failed payment";
    // The page is either destroyed (and so gone from the browser) or still there but closed;
    // only a page the browser still lists may be looked at.
    const auto& open = browser->pages();
    // Only addresses are compared here. The check below reads shown->closed solely when the page
    // was found, thanks to the short-circuit of ||.
    const bool stillListed = std::find(open.begin(), open.end(), shown) != open.end();
    EXPECT_TRUE(!stillListed || shown->closed);
}

TEST_F(WebCheckoutCanvasTest, ThePagesOwnCloseEndsTheCheckoutAndTheNextShowGetsANewView) {
    canvas().Show(pack, params);
    RunSeconds(0.1);
    ScriptedWebPage* first = page();
    first->RequestClose();
    RunSeconds(0.1);
    EXPECT_GT(canvas().buyStatus, 0);
    EXPECT_FALSE(canvas().Shown());
    EXPECT_EQ(canvas().webView, nullptr);
    canvas().Show(pack, params);
    // Checked before any frame runs: Show itself must clear the status left by the previous
    // checkout, not a later update.
    EXPECT_EQ(canvas().buyStatus, 0);
    RunSeconds(0.1);
    ASSERT_NE(page(), nullptr);
    // A reused view would list two loads, one for each Show; a single load proves the page is new.
    EXPECT_EQ(page()->loads.size(), 1u);
    EXPECT_NE(canvas().webView, nullptr);
}

TEST_F(WebCheckoutCanvasTest, APageWithAMatchingScriptGetsItAndItsDelayedCall) {
    // The marker "/3ds" is absent from kPage and present in the challenge address, so the script
    // must wait for the navigation.
    params.javascripts = std::vector<JavaScript>{Script("/3ds", "function all(){}")};
    struct Case {
        const char* name;
        const char* delayedCode;
        // Scripts expected in the order they are evaluated. When the delayed call is refused, a
        // direct "all();" follows it; when it succeeds, nothing does.
        std::vector<std::string> evaluated;
    };
    const std::vector<Case> cases = {
        {"the delayed call runs", WebViewResult::kOk, {"setTimeout(all,1000);"}},
        {"the delayed call fails",
         WebViewResult::kScriptError,
         {"setTimeout(all,1000);", "all();"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser->evaluator = [&c](const std::string&, const std::string& script) {
            WebViewResult result;
            // Only the delayed call gets the case's code. Other scripts succeed, so adding the
            // function works in both cases and the difference comes from the delayed call alone.
            result.code = script == "setTimeout(all,1000);" ? c.delayedCode : WebViewResult::kOk;
            return result;
        };
        canvas().Show(pack, params);
        RunSeconds(0.2);
        EXPECT_TRUE(page()->added.empty()) << "no script is meant for the first page";
        page()->Navigate("https://pay.example/3ds/challenge");
        RunSeconds(0.2);
        EXPECT_EQ(page()->added, std::vector<std::string>{"function all(){}"});
        EXPECT_EQ(page()->evaluated, c.evaluated);
        // Ends this checkout so that the next case's Show opens a page whose added and evaluated
        // lists start empty.
        canvas().OnClose(true);
    }
}

TEST_F(WebCheckoutCanvasTest, AFailedScriptAddIsOnlyLogged) {
    // This marker occurs in kPage itself, so the script is due on the first page and no navigation
    // is needed.
    params.javascripts = std::vector<JavaScript>{Script("checkout", "function all(){}")};
    browser->evaluator = [](const std::string&, const std::string&) {
        WebViewResult result;
        result.code = WebViewResult::kScriptError;
        return result;
    };
    engine::Log::Capture log;
    canvas().Show(pack, params);
    RunSeconds(0.2);
    // The attempt is recorded although it was refused. The delayed call must not follow, since the
    // function it would call was never added; hence the empty evaluated list.
    EXPECT_EQ(page()->added.size(), 1u);
    EXPECT_TRUE(page()->evaluated.empty());
    EXPECT_TRUE(log.Contains("adding the page script failed"));
    EXPECT_TRUE(canvas().Shown());
    EXPECT_EQ(canvas().buyStatus, 0);
}

TEST_F(WebCheckoutCanvasTest, AnAddressThatIsNotSafeIsNeverLoaded) {
    for (const char* url :
         {"http://pay.example/checkout", "javascript:alert(1)", "file:///etc/passwd", ""}) {
        SCOPED_TRACE(url);
        // One fixture serves all four addresses and the counter keeps growing, so each round
        // measures its own increase, which must be exactly one.
        const int before = failures;
        engine::Log::Capture log;
        params.url = url;
        canvas().Show(pack, params);
        RunSeconds(0.1);
        EXPECT_FALSE(canvas().Shown());
        // Either outcome is accepted: no page was made, or one was made and given nothing to load.
        // The empty check comes first so that page() is not followed when there is no page.
        EXPECT_TRUE(browser->pages().empty() || page()->loads.empty());
        EXPECT_EQ(failures, before + 1);
        EXPECT_TRUE(log.Contains("Failed"));
    }
}

// The page itself goes where a checkout page may not (a script, a link, a redirect): the view
// never gets there, and the checkout ends "Failed" as for a refused address, its close still
// asking for the order's state once, so that a payment already made is not lost.
TEST_F(WebCheckoutCanvasTest, APageThatLeavesForAnAddressThatIsNotSafeEndsTheCheckout) {
    engine::Log::Capture log;
    canvas().Show(pack, params);
    RunSeconds(0.2);
    page()->Navigate("http://192.0.2.1/collect?card=1");
    RunSeconds(0.1);
    EXPECT_FALSE(canvas().Shown());
    EXPECT_EQ(canvas().webView, nullptr);
    // Exactly one: the confirmation sent by the close must not report a second failure for the
    // same order.
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(log.Contains("Failed"));
    EXPECT_GT(canvas().buyStatus, 0) << "a confirmation asks for the order's state";
    EXPECT_FALSE(log.Contains("page started http://192.0.2.1")) << "the view never went there";
}

// The desktop's own browser may be missing: the player is told, not left waiting for a page.
TEST_F(WebCheckoutCanvasTest, ASystemBrowserThatCannotOpenThePageIsToldToThePlayer) {
    browser->available = false;
    auto& platform = engine::Platform::Current();
    platform.opener = [](const std::string&) { return false; };
    canvas().Show(pack, params);
    RunSeconds(0.1);
    // Put back before the assertions, because ASSERT_EQ leaves the test at once when it fails and
    // the refusing opener would stay in place.
    platform.opener = nullptr;
    const auto notices = engine::Notices::Current();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, WebCheckoutCanvas::PageNotOpened);
    EXPECT_TRUE(canvas().gob_Editor->activeSelf()) << "the editor still lets the player finish";
}

TEST_F(WebCheckoutCanvasTest, WithoutABrowserThePageGoesToTheSystemBrowserAndTheEditorFinishes) {
    browser->available = false;
    // kPage does not contain "3ds", yet the editor lists the script: here the player sees the
    // scripts whatever the address is.
    params.javascripts = std::vector<JavaScript>{Script("3ds", "function all(){ go(); }")};
    auto& platform = engine::Platform::Current();
    platform.openedUrls.clear();
    canvas().Show(pack, params);
    RunSeconds(0.1);
    EXPECT_TRUE(canvas().browserMode);
    EXPECT_EQ(platform.openedUrls, std::vector<std::string>{kPage});
    EXPECT_TRUE(canvas().gob_Editor->activeSelf());
    EXPECT_FALSE(canvas().gob_MobilePlatform->activeSelf());
    // The field shows order_id, not the "PC-7" that OrderRef gives for such an order.
    EXPECT_EQ(canvas().if_order_id->text(), "app-7");
    EXPECT_NE(canvas().if_js->text().find("sub_string=3ds"), std::string::npos);
    Press(canvas().gob_Editor.get(), "js/Copy");
    // The clipboard gets the decoded source, ready to paste, not the Base64 text the parameters
    // carried.
    EXPECT_EQ(platform.clipboard, "function all(){ go(); }");
    RunSeconds(3);
    EXPECT_EQ(canvas().buyStatus, 0) << "only the editor ends this checkout";
    Press(canvas().gob_Editor.get(), "Commit");
    EXPECT_EQ(canvas().buyStatus, 1);
    EXPECT_FALSE(canvas().Shown());
}

TEST(WebCheckoutParamsTest, EndMarkersAndScriptsMatchBySubstring) {
    WebCheckoutParams params;
    EXPECT_FALSE(params.CheckChargeEnd("https://a/x")) << "no markers";
    params.sub_string = std::vector<std::string>{"/ok", "/cancel"};
    struct Case {
        const char* address;
        bool ended;
    };
    // Matching is case-sensitive and ignores the marker's position: "/ok" is found before a query
    // string, while "/OK" is not a match.
    for (const Case& c : std::vector<Case>{{"", false},
                                           {"https://a/ok?x=1", true},
                                           {"https://a/cancel", true},
                                           {"https://a/OK", false},
                                           {"https://a/pay", false}})
        EXPECT_EQ(params.CheckChargeEnd(c.address), c.ended) << c.address;

    EXPECT_EQ(params.CheckEvaluateJavaScript("https://a/3ds"), "");
    params.javascripts = std::vector<JavaScript>{Script("3ds", "one"), Script("a/", "two")};
    // Decodes the scripts in place, so it has to run before the lookups below can return plain
    // text.
    params.DeBase64JS();
    EXPECT_EQ(params.CheckEvaluateJavaScript("https://a/3ds"), "one") << "the first match wins";
    EXPECT_EQ(params.CheckEvaluateJavaScript("https://a/pay"), "two");
    EXPECT_EQ(params.CheckEvaluateJavaScript("https://b"), "");
    EXPECT_EQ(params.JavaScriptsToString(),
              " <size=36><color=#ff0000ff>sub_string=3ds</color></size>\nscript=one\n"
              " <size=36><color=#ff0000ff>sub_string=a/</color></size>\nscript=two\n");
}

TEST(WebCheckoutParamsTest, ScriptsThatAreNotBase64BecomeEmpty) {
    WebCheckoutParams params;
    JavaScript bad;
    bad.sub_string = "x";
    bad.script = "***not base64***";
    params.javascripts = std::vector<JavaScript>{bad};
    params.DeBase64JS();
    EXPECT_EQ(params.javascripts->front().script, "");
    // The marker does match, but the answer is the same empty text as for no match, so undecodable
    // text is never handed on as a script.
    EXPECT_EQ(params.CheckEvaluateJavaScript("x"), "");
}

}  // namespace
