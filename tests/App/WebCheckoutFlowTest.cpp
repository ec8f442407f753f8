#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "App/GameHost.h"
#include "Deposit/Journal/PendingOrderJournal.h"
#include "Deposit/Panels/DepositInfoUI.h"
#include "Deposit/WebCheckout/WebCheckoutCanvas.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/Platform.h"
#include "Engine/WebView/WebViewService.h"
#include "Net/Config/FunctionDefine.h"
#include "Shell/Screens/UiManager.h"
#include "Support/TempDir.h"

namespace {

// The whole game against its embedded sandbox, the checkout pages in the real headless browser.
// One game (and one browser) for the whole file: starting them per test would cost seconds.
class WebCheckoutFlowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        engine::Log::SetEcho(false);
        data_ = std::make_unique<TempDir>();
        GameOptions options;
        options.dataDir = data_->path();
        options.seed = 11;
        host_ = std::make_unique<GameHost>(options);
        host_->Frames(5);
    }
    static void TearDownTestSuite() {
        host_.reset();
        data_.reset();
        engine::Log::SetEcho(true);
    }
    void SetUp() override {
        if (!engine::WebViewService::Current().BrowserAvailable())
            GTEST_SKIP() << "no headless browser on this machine";
        pack.id = 2;
        pack.amount = 10.0;
        pack.posision = 1000;
    }

    static bool Until(const std::function<bool()>& done, double seconds = 10) {
        return engine::WebViewService::Current().RunFramesUntil(done, seconds);
    }
    static WebCheckoutCanvas& canvas() { return *WebCheckoutCanvas::Instance; }
    static std::string Address() {
        return canvas().webView ? canvas().webView->Url() : std::string();
    }
    // Opens the PayPal or Cash App checkout from the deposit panel and waits for its page.
    void OpenCheckout(const std::string& channel) {
        DepositInfoUI::Instance->Show(pack);
        host_->Frames(1);
        DepositInfoUI::Instance->OnCharge(channel);
        ASSERT_TRUE(Until([] {
            return canvas().Shown() && canvas().webView && !canvas().webView->loading() &&
                   Address().find("/checkout/") != std::string::npos;
        })) << "address: "
            << Address();
    }
    static void ClickInPage(const std::string& id) {
        canvas().webView->EvaluateJavaScript("document.getElementById('" + id + "').click()");
    }
    // Coins are added over a short count-up: the total is read once it stopped moving.
    static int SettledCoins() {
        int last = -1;
        for (int i = 0; i < 10 && last != UiManager::TotalCoins(); ++i) {
            last = UiManager::TotalCoins();
            host_->Frames(60);
        }
        return UiManager::TotalCoins();
    }

    static inline std::unique_ptr<TempDir> data_;
    static inline std::unique_ptr<GameHost> host_;
    Commodity pack;
};

TEST_F(WebCheckoutFlowTest, PayingCreditsThePackOnceOnBothPaths) {
    for (bool payCenter : {true, false}) {
        for (const char* channel : {"paypal", "cash_app"}) {
            SCOPED_TRACE(std::string(channel) + (payCenter ? " pay center" : " game backend"));
            FunctionDefine::Instance->isPayCenter = payCenter;
            const int before = SettledCoins();
            OpenCheckout(channel);
            ClickInPage("pay");
            ASSERT_TRUE(Until([] { return canvas().buyStatus == 3; }, 15)) << Address();
            EXPECT_EQ(SettledCoins(), before + 1000);
            EXPECT_FALSE(canvas().Shown());
            EXPECT_EQ(canvas().webView, nullptr);
        }
    }
    // A later confirmation of a game-backend order sends the backend the address its commit did.
    int backendOrders = 0;
    for (const PendingOrder& order : PendingOrderJournal::Instance().Orders()) {
        if (order.path != order_path::kGameBackend)
            continue;
        ++backendOrders;
        EXPECT_NE(order.end_url.find("/checkout/done"), std::string::npos) << order.ref;
    }
    EXPECT_GE(backendOrders, 2);
}

TEST_F(WebCheckoutFlowTest, CancellingOrClosingBeforePayingCreditsNothing) {
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "close");
        FunctionDefine::Instance->isPayCenter = true;
        const int before = SettledCoins();
        OpenCheckout("paypal");
        if (cancel)
            ClickInPage("cancel");
        else
            canvas().OnClose(true);
        ASSERT_TRUE(Until([] { return canvas().buyStatus == 3; }, 15)) << Address();
        EXPECT_EQ(SettledCoins(), before);
    }
}

// The player closes the page the moment the payment went through, before the end check saw
// the address: the close's own query still finds the order paid.
TEST_F(WebCheckoutFlowTest, ClosingJustAfterPayingStillCreditsThePackOnce) {
    FunctionDefine::Instance->isPayCenter = true;
    const int before = SettledCoins();
    OpenCheckout("paypal");
    ClickInPage("pay");
    ASSERT_TRUE(Until([] { return Address().find("/checkout/done") != std::string::npos; }));
    canvas().OnClose(true);
    EXPECT_EQ(canvas().buyStatus, 1);
    ASSERT_TRUE(Until([] { return canvas().buyStatus == 3; }, 15));
    host_->Frames(150);
    EXPECT_EQ(SettledCoins(), before + 1000);
}

TEST_F(WebCheckoutFlowTest, WithoutTheEmbeddedViewTheSystemBrowserAndCommitFinishTheOrder) {
    auto& service = engine::WebViewService::Current();
    service.Disable();
    FunctionDefine::Instance->isPayCenter = true;
    auto& platform = engine::Platform::Current();
    platform.openedUrls.clear();
    const int before = SettledCoins();
    DepositInfoUI::Instance->Show(pack);
    host_->Frames(1);
    DepositInfoUI::Instance->OnCharge("paypal");
    ASSERT_TRUE(Until([] { return canvas().Shown(); }));
    EXPECT_TRUE(canvas().browserMode);
    ASSERT_EQ(platform.openedUrls.size(), 1u);
    EXPECT_NE(platform.openedUrls[0].find("/checkout/"), std::string::npos);
    // The payer paid in the system browser; nothing tells the game but the developer's commit.
    canvas().OnCommit();
    ASSERT_TRUE(Until([] { return canvas().buyStatus == 3; }, 15));
    EXPECT_EQ(SettledCoins(), before) << "the order was never paid in the browser";
}

}  // namespace
