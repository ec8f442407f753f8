#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Net/Api/JsonHelper.h"

namespace {

struct Inner {
    // A default other than the empty string lets a test tell an untouched member from one that was
    // read as empty.
    std::string name = "unset";
    std::vector<std::string> sub_string;
    JSON_MEMBERS(name, sub_string)
};

struct Record {
    int32_t id = -1;
    int64_t user_id = 0;
    double amount = 0;
    bool flag = false;
    std::string text = "default";
    std::optional<int32_t> first_buy;
    JsonMap<double> extra_items;
    std::vector<Inner> list;
    Inner inner;
    Json any;
    // Listed in the order of declaration, which the writing test expects to find in the text.
    JSON_MEMBERS(id, user_id, amount, flag, text, first_buy, extra_items, list, inner, any)
};

// Inherited members are written first, so "more" comes after "any" in the output.
struct Derived : Record {
    std::string more;
    JSON_MEMBERS_DERIVED(Record, more)
};

}  // namespace

TEST(JsonHelperTest, MapsMembersByExactNameAndKeepsDefaultsOfAbsentOnes) {
    const auto r = JsonHelper::ToObject<Record>(
        R"({"id":7,"user_id":9007199254740993,"amount":2.5,"Text":"wrong case","unknown":[1],
            "extra_items":{"2":500,"1":1.5},"list":[{"name":"a","sub_string":["x"]},{}],
            "inner":{"sub_string":[]},"any":{"deep":[1,"two"]}})");
    EXPECT_EQ(r.id, 7);
    // This is 2^53 + 1, which a double cannot hold; a reader passing integers through double would
    // return 9007199254740992.
    EXPECT_EQ(r.user_id, 9007199254740993LL);
    EXPECT_DOUBLE_EQ(r.amount, 2.5);
    EXPECT_FALSE(r.flag);
    EXPECT_EQ(r.text, "default") << "names match exactly, case included";
    EXPECT_FALSE(r.first_buy.has_value());
    ASSERT_EQ(r.extra_items.size(), 2u);
    // The text gives "2" before "1", so a map sorted by key would fail here.
    EXPECT_EQ(r.extra_items.begin()->first, "2") << "maps keep the order of the text";
    EXPECT_DOUBLE_EQ(r.extra_items.at("1"), 1.5);
    ASSERT_EQ(r.list.size(), 2u);
    EXPECT_EQ(r.list[0].sub_string, std::vector<std::string>{"x"});
    // The second list element is an empty object, which still yields an Inner, with its defaults
    // in place.
    EXPECT_EQ(r.list[1].name, "unset");
    EXPECT_EQ(r.inner.name, "unset");
    EXPECT_EQ(r.any["deep"][1], "two");
}

TEST(JsonHelperTest, AnOptionalIntegerTellsAbsentNullAndZeroApart) {
    struct Case {
        const char* json;
        std::optional<int32_t> expected;
    };
    // An absent member and an explicit null both leave the optional empty, while 0 is a real value
    // and must not be taken for missing.
    const Case cases[] = {
        {R"({})", std::nullopt},
        {R"({"first_buy":null})", std::nullopt},
        {R"({"first_buy":0})", 0},
        {R"({"first_buy":3})", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonHelper::ToObject<Record>(c.json).first_buy, c.expected) << c.json;
}

TEST(JsonHelperTest, AMemberOfTheWrongTypeIsAnErrorNamingIt) {
    struct Case {
        const char* json;
        const char* named;
    };
    // The expected fragments begin with the path to the bad value: dots between names and
    // zero-based indexes for lists. In list[1].sub_string[0] the first element is a valid empty
    // object, so the error lies in the second. A wrong type at the root has no path. 4294967296 is
    // 2^32, which would become 0 if cut to 32 bits, so it must be refused.
    const Case cases[] = {
        {R"({"id":"7"})", "id: expected a 32-bit integer, got a text"},
        {R"({"id":1.5})", "id: expected a 32-bit integer, got a number with decimals"},
        {R"({"id":4294967296})", "id: 4294967296 does not fit a 32-bit integer"},
        {R"({"flag":1})", "flag: expected a bool"},
        {R"({"amount":"2.5"})", "amount: expected a number"},
        {R"({"text":5})", "text: expected a text"},
        {R"({"first_buy":"x"})", "first_buy: expected a 32-bit integer"},
        {R"({"extra_items":{"1":"x"}})", "extra_items.1: expected a number"},
        {R"({"list":[{},{"sub_string":[1]}]})", "list[1].sub_string[0]: expected a text"},
        {R"({"inner":[]})", "inner: expected an object, got a list"},
        {R"([])", "expected an object, got a list"},
    };
    for (const Case& c : cases) {
        try {
            (void)JsonHelper::ToObject<Record>(c.json);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const JsonMapError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos)
                << e.what() << " for " << c.json;
        }
    }
}

TEST(JsonHelperTest, TextThatIsNotJsonOrNestsTooDeepIsAnError) {
    // One level past the limit, while the text below sits exactly on it; together they pin the
    // boundary from both sides.
    const std::string deep =
        std::string(JsonHelper::kMaxDepth + 1, '[') + std::string(JsonHelper::kMaxDepth + 1, ']');
    const std::string fine =
        std::string(JsonHelper::kMaxDepth, '[') + std::string(JsonHelper::kMaxDepth, ']');
    EXPECT_THROW(JsonHelper::Parse(deep), JsonMapError);
    // Reading a record straight from the text holds the same cap, in known and unknown members.
    EXPECT_THROW((void)JsonHelper::ToObject<Record>("{\"any\":" + deep + "}"), JsonMapError);
    // The record has no member "other", yet its value counts towards the depth even though it is
    // not stored.
    EXPECT_THROW((void)JsonHelper::ToObject<Record>("{\"other\":" + deep + "}"), JsonMapError);
    // The record's own braces use up one level, so one bracket is trimmed from each end: kMaxDepth
    // - 1 lists inside one object reach the limit exactly.
    EXPECT_NO_THROW(
        (void)JsonHelper::ToObject<Record>("{\"other\":" + fine.substr(1, fine.size() - 2) + "}"));
    EXPECT_NO_THROW(JsonHelper::Parse(fine));
    // Brackets inside texts are not nesting.
    EXPECT_NO_THROW(JsonHelper::Parse("{\"t\":\"" + deep + "\\\"" + deep + "\"}"));
    // The whole text must be one JSON value, so empty input, cut-off objects and anything after
    // the closing brace are all errors.
    for (const char* bad : {"", "{", "{\"id\":}", "not json", "{\"a\":1} trailing"})
        EXPECT_THROW((void)JsonHelper::ToObject<Record>(bad), JsonMapError) << bad;
}

// The bound is exact, in the parser and in both kinds of member a record reader meets: 64
// levels are read, 65 are refused.
TEST(JsonHelperTest, SixtyFourLevelsAreReadAndSixtyFiveRefused) {
    const auto arrays = [](int levels) {
        return std::string(static_cast<size_t>(levels), '[') +
               std::string(static_cast<size_t>(levels), ']');
    };
    for (const int levels : {64, 65}) {
        SCOPED_TRACE(levels);
        const bool read = levels == 64;
        EXPECT_EQ(read, [&] {
            try {
                (void)JsonHelper::Parse(arrays(levels));
                return true;
            } catch (const JsonMapError&) {
                return false;
            }
        }());
        // The record's own braces are the first level.
        for (const char* member : {"any", "other"}) {
            const std::string text = std::string("{\"") + member + "\":" + arrays(levels - 1) + "}";
            bool accepted = true;
            try {
                (void)JsonHelper::ToObject<Record>(text);
            } catch (const JsonMapError&) {
                accepted = false;
            }
            EXPECT_EQ(accepted, read) << member;
        }
    }
}

TEST(JsonHelperTest, WritesEveryMemberInDeclarationOrderAndReadsItBack) {
    Derived d;
    d.id = 3;
    // Zero is set explicitly so that the output must show 0, as opposed to the null of an empty
    // optional.
    d.first_buy = 0;
    d.extra_items["pack_id"] = 7.9;
    d.list.push_back({"n", {"s"}});
    d.more = "m";
    const std::string text = JsonHelper::ToJson(d);
    EXPECT_EQ(text,
              R"({"id":3,"user_id":0,"amount":0.0,"flag":false,"text":"default","first_buy":0,)"
              R"("extra_items":{"pack_id":7.9},"list":[{"name":"n","sub_string":["s"]}],)"
              R"("inner":{"name":"unset","sub_string":[]},"any":null,"more":"m"})");
    const auto back = JsonHelper::ToObject<Derived>(text);
    EXPECT_EQ(back.first_buy, 0);
    EXPECT_EQ(back.more, "m");
    // Writing the copy again and comparing texts checks every member at once, without needing an
    // equality operator on the structs.
    EXPECT_EQ(JsonHelper::ToJson(back), text);
    Record absent;
    // An empty optional is written as null, not left out, and null reads back as empty.
    EXPECT_NE(JsonHelper::ToJson(absent).find(R"("first_buy":null)"), std::string::npos);
}

// A server's text need not be UTF-8 (a broken reply lands in the error of its envelope); writing
// the record must not throw in the middle of the caller's callback.
TEST(JsonHelperTest, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
    Record r;
    // Neither 0xff nor 0xfe can occur in valid UTF-8.
    r.text = "bad \xff\xfe bytes";
    const std::string text = JsonHelper::ToJson(r);
    // These three bytes encode U+FFFD, the replacement character. Only the first one after "bad "
    // is checked, so the number of them is left open.
    EXPECT_NE(text.find("bad \xef\xbf\xbd"), std::string::npos) << text;
    EXPECT_NO_THROW(JsonHelper::Parse(text));
}
