/*
 * Checks the sandbox's checkout pages in two ways: by plain HTTP requests, and through a headless
 * browser with a phone's screen. Launch places an order and returns its number, a press or a click
 * acts on that order's page, and StateOf reads back what the server now holds. In these tests the
 * states read 1 for open, 2 for declined, 3 for paid and 9 for cancelled. The browser fixture
 * builds on the plain one, so both share its server and its way of launching orders.
 */
#include "Engine/Crypto/Aes.h"
#include "HeadlessChromium.h"
#include "SandboxFixture.h"

namespace sandbox_test {
namespace {

class CheckoutPageTest : public SandboxTest {
  protected:
    // A refused launch is recorded with the whole reply but does not stop the test: GoogleTest's
    // ASSERT macros return no value, so they cannot be used in a function that returns a string.
    std::string Launch(const std::string& api, const Pairs& order) {
        const auto reply = Json(PayCenterPost(api, PayCenterParams(order)));
        EXPECT_EQ(reply["status"], 1) << reply.dump();
        return reply["data"]["order_no"];
    }
    // Sends no form fields, which is enough for pay and cancel; the 3ds step reads a code, so its
    // tests post for themselves.
    httplib::Result Press(const std::string& orderNo, const std::string& button) {
        return client_->Post("/checkout/" + orderNo + "/" + button, "",
                             "application/x-www-form-urlencoded");
    }
};

TEST_F(CheckoutPageTest, PageShowsAmountChannelButtonsAndTheSandboxMark) {
    const std::string orderNo = Launch("payments/citcon_cashapp", PaypalOrder("page", "50"));
    const auto page = client_->Get("/checkout/" + orderNo);
    ASSERT_EQ(page->status, 200);
    // The pay and cancel ids are also what the browser tests click, so renaming them breaks both.
    for (const char* part : {">SANDBOX<", "$50.00 USD", "Cash App", "id=\"pay\"", "id=\"cancel\"",
                             "name=\"viewport\""})
        EXPECT_NE(page->body.find(part), std::string::npos) << part;
}

// The game's reachability probe fetches the service's base address; anything from 400 up would
// show the player the offline dialog at every start.
TEST_F(CheckoutPageTest, TheBaseAddressAnswersSoTheGameSeesItOnline) {
    const auto page = client_->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("SANDBOX"), std::string::npos);
}

TEST_F(CheckoutPageTest, EchoedValuesAreEscaped) {
    // The order number decodes to an img tag with a script handler. The page for an unknown order
    // repeats it, so the markup has to come back as text, quotes included.
    const auto page = client_->Get("/checkout/%3Cimg%20src%3Dx%20onerror%3D'alert(1)'%3E");
    ASSERT_EQ(page->status, 404);
    EXPECT_EQ(page->body.find("<img"), std::string::npos);
    EXPECT_NE(page->body.find("&lt;img src=x onerror=&#39;alert(1)&#39;&gt;"), std::string::npos)
        << page->body;
    // The order value decodes to "><b>, which would close a quoted attribute and open a tag if it
    // were echoed raw. Both query values are tried, since the page takes in each of them.
    const auto done = client_->Get("/checkout/done?order=%22%3E%3Cb%3E&result=%3Ci%3E");
    EXPECT_EQ(done->body.find("<b>"), std::string::npos);
    EXPECT_EQ(done->body.find("<i>"), std::string::npos);
    EXPECT_NE(done->body.find("&quot;&gt;&lt;b&gt;"), std::string::npos) << done->body;
}

TEST_F(CheckoutPageTest, AnEndedOrderStaysAsItEnded) {
    const std::string paid = Launch("payments/paypal", PaypalOrder("ended-1"));
    EXPECT_EQ(Press(paid, "pay")->status, 303);
    // A late press gets the same redirect as a valid one, so only the state tells that it changed
    // nothing.
    EXPECT_EQ(Press(paid, "cancel")->status, 303);
    EXPECT_EQ(StateOf(paid), 3);
    const std::string cancelled = Launch("payments/paypal", PaypalOrder("ended-2"));
    // The same two presses in the opposite order: whichever comes first decides, giving 9 here and
    // 3 above.
    Press(cancelled, "cancel");
    Press(cancelled, "pay");
    EXPECT_EQ(StateOf(cancelled), 9);
    // Its page now sends the payer straight to the end.
    const auto page = client_->Get("/checkout/" + cancelled);
    EXPECT_EQ(page->status, 303);
    EXPECT_NE(page->get_header_value("Location").find("/checkout/done"), std::string::npos);
    // An order number that does not exist is answered with 404, not with a redirect to the end
    // page.
    EXPECT_EQ(Press("PC0", "pay")->status, 404);
}

TEST_F(CheckoutPageTest, PayOnADeclinedOrderChangesNothing) {
    const auto declined = Json(PayCenterPost(
        "payments/credit_card", PayCenterParams(CardOrder("declined", "4000000000000002"))));
    const std::string orderNo = declined["data"]["order_no"];
    ASSERT_EQ(StateOf(orderNo), 2);
    // Both routes that could pay the order are tried, and the code is well formed, so it is the
    // declined state that holds them back.
    for (const char* button : {"pay", "3ds"}) {
        const auto pressed = client_->Post("/checkout/" + orderNo + "/" + button, "code=123456",
                                           "application/x-www-form-urlencoded");
        ASSERT_TRUE(pressed);
        EXPECT_EQ(pressed->status, 303) << button;
        EXPECT_NE(pressed->get_header_value("Location").find("result=declined"), std::string::npos)
            << button << " " << pressed->get_header_value("Location");
    }
    EXPECT_EQ(StateOf(orderNo), 2);
    // The payment time is checked beside the state, as a stray press could touch one without the
    // other.
    EXPECT_EQ(Query(orderNo)["data"]["pay_at"], "");
}

TEST_F(CheckoutPageTest, AnOrderNeitherOpenNorSettledReturnsAsOpen) {
    // A refund under way: the order has left checkout without being paid, declined or cancelled.
    const std::string orderNo = Launch("payments/paypal", PaypalOrder("refunding"));
    // The state is set directly in the server's order store, without going through a page.
    ASSERT_TRUE(server_->Orders().Finish(orderNo, sandbox::OrderState::PayBacking, 0));
    const auto page = client_->Get("/checkout/" + orderNo);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 303);
    EXPECT_EQ(page->get_header_value("Location"),
              server_->BaseUrl() + "/checkout/done?order=" + orderNo + "&result=open");
}

TEST_F(CheckoutPageTest, ASecureCheckCodeThatIsNotDigitsLeavesTheOrderOpen) {
    const std::string orderNo =
        Launch("payments/credit_card", CardOrder("3ds-code", "4000002760003184"));
    // Covers a letter, a space (%20 decodes to one), a sign and 13 digits. The 12 digits accepted
    // below put the upper limit between the two lengths.
    for (const char* code : {"12a456", "", "12%2034", "-123", "1234567890123"}) {
        const auto page =
            client_->Post("/checkout/" + orderNo + "/3ds", std::string("code=") + code,
                          "application/x-www-form-urlencoded");
        ASSERT_TRUE(page) << code;
        // A refused code brings the form back with its confirm button, so the payer can try again.
        EXPECT_EQ(page->status, 200) << code;
        EXPECT_NE(page->body.find("id=\"confirm\""), std::string::npos) << code;
        EXPECT_EQ(StateOf(orderNo), 1) << code;
    }
    // The same order is used after all the refusals, which shows that a bad code does not use it
    // up.
    const auto paid = client_->Post("/checkout/" + orderNo + "/3ds", "code=123456789012",
                                    "application/x-www-form-urlencoded");
    EXPECT_EQ(paid->status, 303);
    EXPECT_EQ(StateOf(orderNo), 3);
}

// The pages in a real browser, on a phone-sized screen.
class CheckoutBrowserTest : public CheckoutPageTest {
  protected:
    void SetUp() override {
        // The base goes first, as it provides the folder that the browser profile is put in.
        CheckoutPageTest::SetUp();
        const std::string binary = HeadlessChromium::Find();
        if (binary.empty())
            GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
        browser_ = std::make_unique<HeadlessChromium>(binary, folder_ / "profile");
        browser_->Call(
            "Emulation.setDeviceMetricsOverride",
            {{"width", 390}, {"height", 844}, {"deviceScaleFactor", 1}, {"mobile", true}});
    }
    void TearDown() override {
        // The browser is closed before the base cleans up, because its profile lies in the test's
        // folder.
        browser_.reset();
        CheckoutPageTest::TearDown();
    }
    void Open(const std::string& url) {
        browser_->Navigate(url);
        // The address is compared as well as the load state, since the page being left may already
        // read as complete. The url goes into a single-quoted script string, so it must not
        // contain a single quote. A failed ASSERT here leaves only this helper, not the calling
        // test.
        ASSERT_TRUE(
            browser_->WaitFor("document.readyState === 'complete' && "
                              "location.href === '" +
                              url + "'"));
    }
    bool EndsOnTheReturnPage() {
        // Matches part of the address, because the return page carries the order and result in its
        // query.
        return browser_->WaitFor("location.href.includes('/checkout/done')");
    }
    std::unique_ptr<HeadlessChromium> browser_;
};

TEST_F(CheckoutBrowserTest, PayAndCancelButtonsSettleTheOrder) {
    struct Case {
        const char* button;
        int state;
        const char* shown;
    };
    int n = 0;
    for (const Case c : {Case{"pay", 3, "paid"}, Case{"cancel", 9, "cancelled"}}) {
        // The counter gives each round an order of its own, so the second does not meet one
        // already settled.
        const std::string orderNo =
            Launch("payments/paypal", PaypalOrder("browser-" + std::to_string(++n)));
        Open(server_->BaseUrl() + "/checkout/" + orderNo);
        EXPECT_EQ(browser_->Evaluate("document.getElementById('sandbox-mark').innerText"),
                  "SANDBOX");
        EXPECT_EQ(browser_->Evaluate("document.getElementById('amount').innerText"), "$5.00 USD");
        // Readable on the phone: nothing wider than its screen.
        EXPECT_LE(browser_->Evaluate("document.documentElement.scrollWidth").get<int>(), 390);
        browser_->Evaluate(std::string("document.getElementById('") + c.button + "').click()");
        // The click only starts the navigation, so the state is read after the return page has
        // been reached.
        ASSERT_TRUE(EndsOnTheReturnPage()) << c.button;
        EXPECT_EQ(StateOf(orderNo), c.state) << c.button;
        // The test for the element comes first because the page may still be loading: reading
        // innerText of a missing element would throw, while this yields a false value and is
        // polled again.
        EXPECT_TRUE(browser_->WaitFor(std::string("document.getElementById('result') && "
                                                  "document.getElementById('result').innerText"
                                                  " === '") +
                                      c.shown + "'"));
    }
}

TEST_F(CheckoutBrowserTest, TheSuppliedHelperScriptPassesTheSecureCheck) {
    // Launch returns the order number alone, and this test also needs the helper content and the
    // url, so it posts directly.
    const auto reply = Json(PayCenterPost("payments/credit_card",
                                          PayCenterParams(CardOrder("3ds", "4000002760003184"))));
    const std::string orderNo = reply["data"]["order_no"];
    const std::string content = reply["data"]["helpers"][0]["content"];
    // Deciphered as the card checkout does it, then decoded once more as the web view does.
    const std::string script = engine::Base64::DecodeOrThrow(
        engine::Aes::Decrypt({.key = keys_.appSecret, .iv = content.substr(0, 16)},
                             engine::Base64::DecodeOrThrow(content.substr(17))));
    Open(reply["data"]["url"]);
    // Opening the page settles nothing: the order is still open until the script acts.
    EXPECT_EQ(StateOf(orderNo), 1);
    browser_->Evaluate(script);
    // all() comes from the script evaluated just before, so the two calls cannot change places.
    EXPECT_EQ(browser_->Evaluate("all()"), "confirmed");
    ASSERT_TRUE(EndsOnTheReturnPage());
    EXPECT_EQ(StateOf(orderNo), 3);
}

}  // namespace
}  // namespace sandbox_test
