/*
 * Checks the shop commands of the headless game, first the masking functions by direct calls, then
 * whole scripts run in a game process of their own. The long script presses through shop, pack,
 * contact and card form, and each dump in it prints one JSON line that the test reads in order.
 * Because later dumps build on the state left by earlier commands, moving a command or a dump
 * shifts what each parsed line means. Malformed commands are checked by exit status and error text
 * instead.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "App/Headless/ShopCommands.h"
#include "ProcessRun.h"

namespace {

using nlohmann::json;

struct MaskCase {
    const char* typed;
    const char* number;
    const char* cvc;
};

// Formatting stays visible, the digits do not: the number keeps its last four, the CVC none.
TEST(ShopMask, HidesAllButTheLastFourDigitsOfTheNumberAndEveryCvcDigit) {
    // Only digits count towards the four that stay visible, spaces are copied through. In "4242
    // 42" there are six digits, so the first two are starred and the rest gives "**42 42"; "424"
    // has fewer than four and stays whole.
    const MaskCase cases[] = {
        {"4242 4242 4242 4242 ", "**** **** **** 4242 ", "***"},
        {"4242 42", "**42 42", "***"},
        {"424", "424", "***"},
        {"", "", ""},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(MaskCardNumber(c.typed), c.number) << c.typed;
    EXPECT_EQ(MaskCvc("1234"), "****");
    EXPECT_EQ(MaskCvc(""), "");
}

// A player's way through the shop by script: the packs, the panel, the typed card; nothing of
// the card reaches the output or the log.
TEST(ShopScript, TheShopPanelAndCardFormAnswerTheirCommands) {
    TempDir data;
    // The five dumps come after the shop opens, after pack 6 is chosen, after the card is filled
    // in, after the corrections and after the card closes. They become lines[0] to lines[4] below.
    const std::string script =
        "frames 2\npress shop\ndump\npress pack 6\ndump\npress deposit-contact\n"
        "press credit-card\ncard number 4242424242424242\ncard date 1230\ncard cvc 987\n"
        "card first Ada\ncard last Byron\ncard email ada@example\ndump\n"
        "card-erase number 3\ncard email .com\npress cvc-help\ndump\nwait 3\npress "
        "card-close\ndump\n";
    // The script is fed through standard input, which is what "-" after --script selects. The data
    // folder lies inside the temporary one, so a run starts without saved state.
    auto run = RunGame({"--headless", "--data-dir", (data.path() / "game").string(), "--seed", "2",
                        "--script", "-"},
                       script);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = run.OutLines();
    // An assertion rather than an expectation, as the indexing below would read past the end if a
    // dump were missing.
    ASSERT_EQ(lines.size(), 5u) << run.out;
    const json shop = json::parse(lines[0]);
    EXPECT_TRUE(shop["shop"]["shown"]);
    EXPECT_FALSE(shop["deposit"]["shown"]);

    const json panel = json::parse(lines[1]);
    EXPECT_TRUE(panel["deposit"]["shown"]);
    EXPECT_EQ(panel["deposit"]["amount"], "$200");
    EXPECT_TRUE(panel["deposit"]["sandbox"]);

    const json typed = json::parse(lines[2]);
    // The contact button was pressed between the second and third dump, so its mail link shows up
    // in this one.
    ASSERT_EQ(typed["opened"].size(), 1u);
    EXPECT_TRUE(typed["opened"][0].get<std::string>().starts_with("mailto:"));
    EXPECT_TRUE(typed["card"]["shown"]);
    EXPECT_FALSE(typed["deposit"]["shown"]);
    const json& fields = typed["card"]["fields"];
    // The form groups the sixteen typed digits in fours with a space after each group, the last
    // included, which is why the masked text ends in a space.
    EXPECT_EQ(fields["number"]["text"], "**** **** **** 4242 ");
    EXPECT_EQ(fields["number"]["mark"], "R");
    // The slash comes from the form: the script typed 1230.
    EXPECT_EQ(fields["date"]["text"], "12/30");
    EXPECT_EQ(fields["cvc"]["text"], "***");
    // "ada@example" has no top-level domain yet, so the field is marked W with a notice, and the
    // form cannot be confirmed.
    EXPECT_EQ(fields["email"]["mark"], "W");
    EXPECT_NE(fields["email"]["notice"], "");
    EXPECT_FALSE(typed["card"]["confirm"]);

    const json erased = json::parse(lines[3]);
    const json& after = erased["card"]["fields"];
    // Erasing counts characters, not digits: three steps take the trailing space and two digits,
    // leaving fourteen. The last four of those span two groups, hence "**42 42" at the end.
    EXPECT_EQ(after["number"]["text"], "**** **** **42 42");
    // A second card command for the same field appends to its text, so ".com" completes the
    // address and the mark turns to R.
    EXPECT_EQ(after["email"]["text"], "ada@example.com");
    EXPECT_EQ(after["email"]["mark"], "R");
    EXPECT_TRUE(erased["card"]["cvcHelp"]);
    EXPECT_TRUE(erased["card"]["confirm"]);
    // The mail link was already reported by the previous dump, so the list starts empty again.
    EXPECT_EQ(erased["opened"], json::array());

    const json closed = json::parse(lines[4]);
    EXPECT_FALSE(closed["card"]["shown"]);
    EXPECT_TRUE(closed["deposit"]["shown"]);
    // A hidden form holds nothing the player typed.
    EXPECT_EQ(closed["card"]["fields"]["number"]["text"], "");

    // The number is looked for both as the script typed it and as the form spaces it. The CVC is
    // searched with its command word, since a bare 987 could turn up in an unrelated number.
    for (const char* secret : {"4242424242424242", "4242 4242 4242 4242", "cvc 987"}) {
        EXPECT_EQ(run.out.find(secret), std::string::npos) << secret;
        EXPECT_EQ(run.err.find(secret), std::string::npos) << secret;
    }
}

TEST(ShopScript, BadShopCommandsSayWhatWasExpected) {
    const std::pair<const char*, const char*> cases[] = {
        {"press pack 8\n", "N from 1 to 7"},
        {"press pack x\n", "N from 1 to 7"},
        {"card pin 12\n", "FIELD is number"},
        {"card-erase number many\n", "card-erase FIELD N"},
    };
    // Each case gets a fresh game and data folder. The valid frames line runs first, so the status
    // of 2 comes from the bad line after it.
    for (const auto& [line, expected] : cases) {
        TempDir data;
        auto run =
            RunGame({"--headless", "--data-dir", (data.path() / "game").string(), "--script", "-"},
                    std::string("frames 1\n") + line);
        EXPECT_EQ(run.status, 2) << line;
        EXPECT_NE(run.err.find(expected), std::string::npos) << line << run.err;
    }
}

}  // namespace
