/*
 * Pins down how coins are named, numbered and looked up. The first tests check the two-way mapping
 * between member names and stored values, then small hand-made catalogues show how each look-up
 * treats gaps, repeats, misses and an empty list. The last test launches a real board to check
 * that a look-up through the manager also advances the count of discovered coins. Repeats matter
 * throughout, since some look-ups take the first match and others the last.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Engine/Core/Random.h"
#include "Game/Board/CoinCatalog.h"
#include "Support/BoardTestHost.h"

namespace {

using Catalogue = CoinCatalog::Catalogue;

// NoCoin and GrayCoin sit at 100 and 101, in the middle of the numbered coins. Up to Coin100 the
// value is the number less one, as with Coin16 at 15; from Coin101 on it is the number plus one,
// as with Coin999 at 1000. Casting a printed number to CoinNo therefore gives the wrong coin.
TEST(BoardCoinNoTest, NamesAndValuesGoThroughTheMemberNames) {
    struct Case {
        const char* name;
        int32_t value;
    };
    const Case cases[] = {{"Coin1", 0},     {"Coin100", 99},   {"NoCoin", 100}, {"GrayCoin", 101},
                          {"Coin101", 102}, {"Coin999", 1000}, {"Coin16", 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(CoinNoName(static_cast<CoinNo>(c.value)), c.name);
        ASSERT_TRUE(ParseCoinNo(c.name).has_value()) << c.name;
        EXPECT_EQ(static_cast<int32_t>(*ParseCoinNo(c.name)), c.value) << c.name;
    }
    EXPECT_EQ(CoinPrintedNumber(CoinNo::Coin101), 101);
    EXPECT_EQ(CoinPrintedNumber(CoinNo::GrayCoin), 0);
    EXPECT_EQ(CoinNoFromNumber(101), CoinNo::Coin101);
    EXPECT_FALSE(CoinNoFromNumber(1000).has_value());
    // A value without a member name is written as its plain digits instead of failing.
    EXPECT_EQ(CoinNoName(static_cast<CoinNo>(5000)), "5000");
}

// Numbers run from 1 to 999 without sign, space or leading zero, and case counts. The last entry
// is too big for 32 bits and must be refused, not cut down to some valid number.
TEST(BoardCoinNoTest, AnythingButAMemberNameParsesAsNothing) {
    for (const char* bad : {"", "Coin", "Coin0", "Coin1000", "Coin07", "coin5", "Coin5x", "Coin-3",
                            "Coin+3", " Coin3", "5", "Coin99999999999"})
        EXPECT_FALSE(ParseCoinNo(bad).has_value()) << '"' << bad << '"';
}

// Hand-made catalogues, with gaps where a level has no template.
class BoardCatalogTest : public ::testing::Test {
  protected:
    // A null name leaves an empty slot, which stands for a gap. Other names must be valid members,
    // because the parse result is dereferenced unchecked.
    Catalogue Make(const std::vector<const char*>& names) {
        Catalogue catalogue;
        for (const char* name : names) {
            if (!name) {
                catalogue.emplace_back();
                continue;
            }
            auto* coin = engine.CreateTemplate(name)->AddComponent<Coin>();
            coin->coinNo = *ParseCoinNo(name);
            catalogue.emplace_back(coin);
        }
        return catalogue;
    }
    // Holds the templates made above. As a fixture member it outlives the catalogues, which are
    // locals of the test bodies.
    engine::Engine engine;
};

// Coin3 stands at 2 and 4, and both look-ups give 4. They differ on a miss: FindUnlockCoinAt
// returns -1, while GetCoinIndex returns 0, which looks the same as a hit on the first entry.
TEST_F(BoardCatalogTest, LookUpsTakeTheLastMatchAndSkipGaps) {
    const Catalogue c = Make({"Coin1", nullptr, "Coin3", "GrayCoin", "Coin3"});
    EXPECT_EQ(CoinCatalog::FindUnlockCoinAt(c, 3), 4);
    EXPECT_EQ(CoinCatalog::FindUnlockCoinAt(c, 2), -1);
    EXPECT_EQ(CoinCatalog::FindUnlockCoinAt({}, 1), -1);
    EXPECT_EQ(CoinCatalog::GetCoinIndex(c, "Coin3"), 4);
    EXPECT_EQ(CoinCatalog::GetCoinIndex(c, "GrayCoin"), 3);
    EXPECT_EQ(CoinCatalog::GetCoinIndex(c, "Coin9"), 0);
    EXPECT_EQ(CoinCatalog::GetCoinIndex({}, "Coin1"), 0);
}

// The successor goes by place in the catalogue, not by number. Coin4 stands at 3 and 5: from the
// first the next is GrayCoin, whereas from the last it would wrap to Coin1.
TEST_F(BoardCatalogTest, NextCoinFollowsTheFirstMatchAndWraps) {
    const Catalogue c = Make({"Coin1", "Coin2", nullptr, "Coin4", "GrayCoin", "Coin4"});
    EXPECT_EQ(CoinCatalog::GetNextCoin(c, CoinNo::Coin1), CoinNo::Coin2);
    EXPECT_EQ(CoinCatalog::GetNextCoin(c, CoinNo::Coin2), CoinNo::Coin4) << "past the gap";
    EXPECT_EQ(CoinCatalog::GetNextCoin(c, CoinNo::Coin4), CoinNo::GrayCoin) << "first Coin4";
    const Catalogue wrap = Make({"Coin5", "Coin6"});
    EXPECT_EQ(CoinCatalog::GetNextCoin(wrap, CoinNo::Coin6), CoinNo::Coin5);
    // A coin that is not listed yields Coin1, even though this catalogue has no Coin1, so the
    // result is a fixed fallback and not the first entry.
    EXPECT_EQ(CoinCatalog::GetNextCoin(wrap, CoinNo::Coin9), CoinNo::Coin1);
    EXPECT_EQ(CoinCatalog::GetNextCoin({}, CoinNo::Coin5), CoinNo::Coin1);
}

TEST_F(BoardCatalogTest, RandomAvailableCoinsComeFromIndexOneUpToBelowTheGivenIndex) {
    const Catalogue c = Make({"Coin1", "Coin2", "Coin3", "Coin4", "Coin5", "Coin6"});
    // A fixed seed keeps the draws the same on each run, so the sets compared below cannot vary.
    engine::Random::InitState(7);
    std::map<int, std::set<CoinNo>> seen;
    for (int unlockedAt : {-1, 0, 1, 2, 5})
        for (int i = 0; i < 200; ++i)
            seen[unlockedAt].insert(CoinCatalog::GetRandomAvailableCoin(c, unlockedAt));
    // With an index of 2 or less the range shrinks to index 1 alone, so Coin2 comes out even for
    // -1. An index of 5 allows 1 to 4, that is Coin2 to Coin5; Coin1 at index 0 is not drawn.
    for (int low : {-1, 0, 1, 2})
        EXPECT_EQ(seen[low], (std::set<CoinNo>{CoinNo::Coin2})) << low;
    EXPECT_EQ(seen[5],
              (std::set<CoinNo>{CoinNo::Coin2, CoinNo::Coin3, CoinNo::Coin4, CoinNo::Coin5}));
    EXPECT_EQ(CoinCatalog::GetRandomAvailableCoin({}, 5), CoinNo::GrayCoin);
}

TEST(BoardDiscoveryTest, OneLookUpIsOneDiscoveryEvenWhereTheCatalogueRepeatsItsEnd) {
    BoardTestHost host;
    host.StoreReturningPlayer();
    host.Launch();
    GameManager& gm = host.manager();
    // Level 0 fills its last place with a second Coin15.
    ASSERT_EQ(gm.allCoins.size(), 17u);
    ASSERT_EQ(gm.allCoins[16]->coinNo, CoinNo::Coin15);
    // Set below the coin looked up next, so that it counts as new. Each look-up adds one, 13 to 14
    // to 15, although Coin15 matches two places.
    gm.unlockedCoin = 13;
    EXPECT_NE(gm.GetCoin(CoinNo::Coin15, nullptr, nullptr), nullptr);
    EXPECT_EQ(gm.unlockedCoin, 14);
    EXPECT_NE(gm.GetCoin("Coin15"), nullptr);
    EXPECT_EQ(gm.unlockedCoin, 15);
    // Known numbers, mystery coins and look-ups without side effects discover nothing.
    gm.GetCoin(CoinNo::Coin3, nullptr, nullptr);
    gm.GetCoin(CoinNo::GrayCoin, nullptr, nullptr);
    gm.GetCoinOnly("Coin15");
    EXPECT_EQ(gm.unlockedCoin, 15);
    EXPECT_EQ(gm.GetCoin("Coin40"), nullptr);
}

}  // namespace
