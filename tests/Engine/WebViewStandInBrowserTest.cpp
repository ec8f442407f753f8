#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/WebView/ChromiumBrowser.h"
#include "Engine/WebView/ChromiumPage.h"
#include "Engine/WebView/DevToolsPipe.h"

namespace engine {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Plays the browser on the other end of a real DevTools pipe, so the order of events and
// replies is the test's to choose: tabs are made and attached, screenshots are held until the
// test answers them, every other command is answered at once with an empty result.
class StandInPeer {
  public:
    explicit StandInPeer(ChromiumBrowser& browser) {
        int toBrowser[2], fromBrowser[2];
        EXPECT_EQ(pipe(toBrowser), 0);
        EXPECT_EQ(pipe(fromBrowser), 0);
        browser.Connect(toBrowser[0], fromBrowser[1]);
        pipe_.Open(fromBrowser[0], toBrowser[1]);
    }

    // Answers what the browser side sent since the last call.
    void Serve() {
        std::vector<std::string> messages;
        pipe_.Read(messages);
        for (const std::string& text : messages) {
            const json command = json::parse(text);
            const std::string method = command.value("method", "");
            if (method == "Page.captureScreenshot") {
                screenshots.push_back(command);
            } else if (method == "Target.createTarget") {
                targets.push_back("T" + std::to_string(targets.size() + 1));
                Answer(command, {{"targetId", targets.back()}});
            } else if (method == "Target.attachToTarget") {
                Answer(command, {{"sessionId", "S" + command["params"].value("targetId", "")}});
            } else {
                Answer(command, json::object());
            }
        }
        pipe_.Flush();
    }

    void Answer(const json& command, const json& result) {
        json reply = {{"id", command["id"]}, {"result", result}};
        if (command.contains("sessionId"))
            reply["sessionId"] = command["sessionId"];
        pipe_.Send(reply.dump());
    }

    // An event of the first tab's session (the spare tab the first page takes over).
    void Event(const std::string& method, json params) {
        pipe_.Send(json{{"method", method}, {"params", params}, {"sessionId", "ST1"}}.dump());
    }

    // What the first tab reports of a new document, from its request to its stop.
    void Document(const std::string& loader, const std::string& url) {
        Event("Network.requestWillBeSent", {{"type", "Document"},
                                            {"frameId", "T1"},
                                            {"loaderId", loader},
                                            {"requestId", loader},
                                            {"request", {{"url", url}}}});
        Event("Network.responseReceived", {{"type", "Document"},
                                           {"frameId", "T1"},
                                           {"loaderId", loader},
                                           {"response", {{"status", 200}}}});
        Event("Page.frameNavigated",
              {{"frame", {{"id", "T1"}, {"loaderId", loader}, {"url", url}}}});
        Event("Page.frameStoppedLoading", {{"frameId", "T1"}});
    }

    std::vector<std::string> targets;
    std::vector<json> screenshots;

  private:
    DevToolsPipe pipe_;
};

struct Sink : WebPageSink {
    void OnPageEvent(WebPageEvent event) override { events.push_back(std::move(event)); }
    void OnResult(WebViewResultHandler handler, WebViewResult result) override {
        if (handler)
            handler(result);
    }
    size_t Count(WebPageEvent::Kind kind) const {
        return static_cast<size_t>(std::count_if(events.begin(), events.end(),
                                                 [&](const auto& e) { return e.kind == kind; }));
    }
    std::vector<WebPageEvent> events;
};

class WebViewStandInBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetEcho(false);
        page_ = browser_.OpenPage(sink_);
        ASSERT_TRUE(page_);
        // Shown on a rectangle, so each finished load is photographed.
        page_->SetViewport(400, 600);
        ASSERT_TRUE(PumpUntil([&] { return !page_->Busy(); })) << "the tab was never set up";
    }
    void TearDown() override { ChromiumPage::SetSilenceLimit(10s); }

    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 2000ms) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            browser_.Pump();
            peer_.Serve();
            browser_.Pump();
            if (done())
                return true;
            browser_.Wait(5);
        }
        return done();
    }

    ChromiumBrowser browser_;
    StandInPeer peer_{browser_};
    Sink sink_;
    std::unique_ptr<WebPage> page_;
};

// The browser never answers a screenshot asked of a document that the page then replaced by
// going on by itself (a link, a script); the page waited for that answer for ever, whether or
// not the next document was photographed in its turn.
TEST_F(WebViewStandInBrowserTest, APageThatGoesOnBeforeItsPictureCameIsNotLeftBusy) {
    page_->Load("http://127.0.0.1:1/");
    peer_.Document("L1", "http://127.0.0.1:1/");
    ASSERT_TRUE(PumpUntil([&] { return peer_.screenshots.size() == 1; }));
    EXPECT_TRUE(page_->Busy()) << "the finished page's picture is still to come";
    // Hidden, the next document is not photographed.
    page_->SetVisible(false);
    peer_.Document("L2", "http://127.0.0.1:1/second");
    EXPECT_TRUE(PumpUntil([&] { return !page_->Busy(); }));
    EXPECT_EQ(page_->Url(), "http://127.0.0.1:1/second");

    page_->SetVisible(true);
    peer_.Document("L3", "http://127.0.0.1:1/");
    ASSERT_TRUE(PumpUntil([&] { return peer_.screenshots.size() == 2; }));
    peer_.Document("L4", "http://127.0.0.1:1/second");
    ASSERT_TRUE(PumpUntil([&] { return peer_.screenshots.size() == 3; }));
    peer_.Answer(peer_.screenshots[2], {{"data", "c2Vjb25k"}});
    EXPECT_TRUE(PumpUntil([&] { return !page_->Busy(); }));
    EXPECT_EQ(sink_.Count(WebPageEvent::Kind::Finished), 4u);
    EXPECT_EQ(page_->FrameVersion(), 1u);

    // Should the lost answers come after all, the pictures of documents gone are not shown.
    peer_.Answer(peer_.screenshots[0], {{"data", "Zmlyc3Q="}});
    peer_.Answer(peer_.screenshots[1], {{"data", "dGhpcmQ="}});
    PumpUntil([] { return false; }, 50ms);
    EXPECT_EQ(page_->FrameVersion(), 1u);
    EXPECT_FALSE(page_->Busy());
}

// A load whose stop never comes (and whose browser says nothing more of it) stops counting as
// busy once the tab has been quiet for the limit; the browser's next word makes it busy again.
TEST_F(WebViewStandInBrowserTest, ATabThatHearsNothingForLongIsNotBusyForEver) {
    ChromiumPage::SetSilenceLimit(300ms);
    page_->Load("http://127.0.0.1:1/");
    peer_.Event("Network.requestWillBeSent", {{"type", "Document"},
                                              {"frameId", "T1"},
                                              {"loaderId", "L1"},
                                              {"request", {{"url", "http://127.0.0.1:1/"}}}});
    ASSERT_TRUE(PumpUntil([&] { return sink_.Count(WebPageEvent::Kind::Started) == 1; }));
    EXPECT_TRUE(page_->Busy());
    const auto quietFrom = std::chrono::steady_clock::now();
    // The pictures a page streams tell nothing of its load.
    ASSERT_TRUE(PumpUntil([&] {
        peer_.Event("Page.screencastFrame", {{"sessionId", 1}, {"data", ""}});
        return !page_->Busy();
    }));
    EXPECT_GE(std::chrono::steady_clock::now() - quietFrom, 250ms);

    peer_.Event("Network.responseReceived", {{"type", "Document"},
                                             {"frameId", "T1"},
                                             {"loaderId", "L1"},
                                             {"response", {{"status", 200}}}});
    ASSERT_TRUE(PumpUntil([&] { return page_->Busy(); }, 100ms));
    peer_.Event("Page.frameStoppedLoading", {{"frameId", "T1"}});
    ASSERT_TRUE(PumpUntil([&] { return peer_.screenshots.size() == 1; }));
    peer_.Answer(peer_.screenshots[0], {{"data", "c2hvdA=="}});
    EXPECT_TRUE(PumpUntil([&] { return !page_->Busy(); }, 100ms));
    EXPECT_EQ(sink_.Count(WebPageEvent::Kind::Finished), 1u);
}

}  // namespace
}  // namespace engine
