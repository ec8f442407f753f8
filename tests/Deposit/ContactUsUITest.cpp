/*
 * Checks the support mail a player can send from the game: its body text, the link the button
 * opens and the escaping applied to that link. The fixture fills the configuration and the
 * platform with fixed values, from which the expected texts are built.
 */
#include <gtest/gtest.h>

#include <string>

#include "Deposit/Panels/ContactUsUI.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/Platform.h"
#include "Engine/UI/Button.h"
#include "Net/Config/FunctionDefine.h"

namespace {

class ContactUsUITest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        // The player id and the support address in the expected mail come from this component, so
        // it must exist before a test asks for the body or clicks.
        auto* config = engine_.CreateObject("FunctionDefine")->AddComponent<FunctionDefine>();
        config->userId = 12345;
        config->serverEmail = "help@example.com";
        auto& platform = engine::Platform::Current();
        platform.applicationVersion = "1.0";
        platform.deviceModel = "Pixel 7";
        platform.operatingSystem = "Android OS 14 / API-34";
    }
    engine::Engine engine_;
};

TEST_F(ContactUsUITest, TheBodyNamesThePlayerAndTheDeviceBeforeTheQuestion) {
    EXPECT_EQ(ContactUsUI::ServiceEmailBody(),
              "ID:12345\nVersion:1.0\nModel:Pixel 7\nAndroid OS 14 / API-34\n" +
                  std::string(30, '-') + "\nPlease tell us how can we help you:\n");
}

TEST_F(ContactUsUITest, TheButtonOpensTheEscapedMailLinkAndClosesItsPanel) {
    auto* panel = engine_.CreateObject("ContactPanel");
    // The button is a child of the panel, so the test can tell that the click closes the parent.
    auto* object = engine_.CreateObject("ContactBtn", &panel->transform());
    auto* button = object->AddComponent<engine::Button>();
    int earlier = 0;
    // Added before ContactUsUI, so that there is a handler for it to remove; the count stays 0 if
    // it did.
    button->onClick.AddListener([&earlier] { ++earlier; });
    object->AddComponent<ContactUsUI>();

    button->Click();
    EXPECT_EQ(earlier, 0) << "the earlier click handlers are removed";
    EXPECT_FALSE(panel->activeSelf());
    const auto& opened = engine::Platform::Current().openedUrls;
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0],
              "mailto:help@example.com?subject=Contact%20us&body=ID:12345%0AVersion:1.0%0A"
              "Model:Pixel%207%0AAndroid%20OS%2014%20/%20API-34%0A" +
                  std::string(30, '-') + "%0APlease%20tell%20us%20how%20can%20we%20help%20you:%0A");
}

TEST_F(ContactUsUITest, NormalisingEscapesWhatAUriCannotHoldAndKeepsTheRest) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A percent sign stays if two hex digits follow, as in %41, and otherwise becomes %25, so %zz
    // turns into %25zz. The é is escaped as its two UTF-8 bytes, C3 and A9.
    const Case cases[] = {
        {"a b\r\n", "a%20b%0D%0A"},
        {"q?x=1&y=2#f", "q?x=1&y=2#f"},
        {"100%", "100%25"},
        {"%41%zz", "%41%25zz"},
        {"é\"<>{}|\\^`", "%C3%A9%22%3C%3E%7B%7D%7C%5C%5E%60"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContactUsUI::NormaliseUri(c.in), c.out) << c.in;
}

}  // namespace
