#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Sandbox/JsonText.h"
#include "Sandbox/Wire.h"

namespace sandbox_test {
namespace {

using Document = nlohmann::ordered_json;

// The written text must be the document writer's, byte for byte, whatever the text holds.
TEST(JsonTextTest, WritesEveryTextAsTheDocumentWriterDoes) {
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"nothing", ""},
        {"plain", "PC100000001"},
        {"quotes and backslashes", "say \"hi\" \\ C:\\path\\"},
        {"short escapes", "a\bb\fc\nd\re\tf"},
        {"other control characters", std::string("\x01\x1f\x7f", 3) + std::string(1, '\0')},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"slashes and angle brackets", "</script>/"},
        {"a lone lead byte", "old-\xFF"},
        {"cut short", "euro \xE2\x82"},
        {"an overlong slash", "\xC0\xAF"},
        {"a surrogate", "\xED\xA0\x80x"},
        {"a stray continuation byte among escapes", "\"\x80\n"},
    };
    for (const auto& c : cases) {
        std::string written = sandbox::JsonText().Field("value", c.text).Field("n", 1).Take();
        EXPECT_EQ(written, sandbox::DumpJson(Document{{"value", c.text}, {"n", 1}})) << c.what;
        EXPECT_TRUE(sandbox::IsUtf8(written)) << c.what;
        const auto back = Document::parse(written, nullptr, false);
        ASSERT_FALSE(back.is_discarded()) << c.what << ": " << written;
        if (sandbox::IsUtf8(c.text)) {
            EXPECT_EQ(back["value"], c.text) << c.what;
        }
    }
}

TEST(JsonTextTest, NestsObjectsAndWritesNumbersWhole) {
    const std::string written = sandbox::JsonText()
                                    .Field("info", "ok")
                                    .Field("status", 1)
                                    .Open("data")
                                    .Field("low", std::numeric_limits<int64_t>::min())
                                    .Field("high", std::numeric_limits<int64_t>::max())
                                    .Open("inner")
                                    .Close()
                                    .Field("after", "x")
                                    .Take();
    const Document expected = {{"info", "ok"},
                               {"status", 1},
                               {"data",
                                {{"low", std::numeric_limits<int64_t>::min()},
                                 {"high", std::numeric_limits<int64_t>::max()},
                                 {"inner", Document::object()},
                                 {"after", "x"}}}};
    EXPECT_EQ(written, sandbox::DumpJson(expected));
    EXPECT_EQ(sandbox::JsonText().Take(), "{}");
}

}  // namespace
}  // namespace sandbox_test
