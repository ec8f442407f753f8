/*
 * Follows the flying copies that stand in for coins on their way to a stack. A coin joins its
 * stack at once but stays hidden, while a separate root object flies from the start to the coin's
 * place; on landing the coin is shown and the copy goes away. The tests find these copies by
 * scanning the scene roots, and step the clock to points between the expected starts and landings.
 * They also cover the angle a copy turns to and a coin removed in mid-flight.
 */
#include <gtest/gtest.h>

#include "Game/Board/CoinEffect.h"
#include "Support/BoardTestHost.h"

namespace {

using engine::Vector3;

class CoinEffectTest : public ReturningPlayerBoardTest {
  protected:
    void SetUp() override {
        ReturningPlayerBoardTest::SetUp();
        host.Launch();
    }
    // Copies that have been asked to go may still be listed among the roots, so they are left out
    // and count as landed.
    std::vector<CoinEffect*> Flights() {
        std::vector<CoinEffect*> flights;
        for (auto* root : host.engine().Roots())
            if (auto* effect = root->GetComponent<CoinEffect>();
                effect && !root->IsDestroyRequested())
                flights.push_back(effect);
        return flights;
    }
    // As a deal lays `count` coins into one stack.
    void DealInto(int stack, int count) {
        // Each coin's delay is one spawnSpeed longer than the last, so the coins leave the shared
        // spawn point one after another, not together.
        GameManager& gm = host.manager();
        for (int k = 0; k < count; ++k)
            host.stack(stack).AddCoin(CoinNo::Coin1, false, gm.moveSpeed + gm.spawnSpeed * k,
                                      gm.spawnPosRot);
    }
};

// Kind 1 compares x: a target further right gives a yaw of 90, one further left or at the same x
// gives -90, even if y and z differ. Kind 2 has one fixed tilt, and other kinds give 90 even for a
// target on the left.
TEST(CoinEffectRotTest, KindOneTurnsTowardsTheTargetKindTwoTiltsOthersTurnRight) {
    struct Case {
        Vector3 start, target;
        int kind;
        Vector3 expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 1, {-90, 90, 0}},  {{1, 0, 0}, {0, 0, 0}, 1, {-90, -90, 0}},
        {{1, 0, 0}, {1, 5, 5}, 1, {-90, -90, 0}}, {{0, 0, 0}, {1, 0, 0}, 2, {-107, 180, 0}},
        {{1, 0, 0}, {0, 0, 0}, 0, {-90, 90, 0}},  {{1, 0, 0}, {0, 0, 0}, 7, {-90, 90, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoinEffect::GetEffectRot(c.start, c.target, c.kind), c.expected) << c.kind;
}

TEST_F(CoinEffectTest, ADealOfThreeCoinsFliesThemOneTenthApartAndShowsEachOnLanding) {
    DealInto(0, 3);
    const auto flights = Flights();
    ASSERT_EQ(flights.size(), 3u);
    StackMain& stack = host.stack(0);
    for (auto& coin : stack.stackedCoins)
        EXPECT_FALSE(coin->IsMeshVisible()) << "hidden until its look lands";
    const Vector3 start = host.manager().spawnPosRot.first;
    // A copy still waiting for its turn sits at the spawn point, so distance from there tells
    // which have set off: one by 0.06 s, two by 0.16 s, three by 0.26 s.
    auto moving = [&] {
        int count = 0;
        for (auto* flight : Flights())
            count += Vector3::Distance(flight->transform()->position(), start) > 1e-3f;
        return count;
    };
    host.Seconds(0.06);
    EXPECT_EQ(moving(), 1);
    host.Seconds(0.1);
    EXPECT_EQ(moving(), 2);
    host.Seconds(0.1);
    EXPECT_EQ(moving(), 3);
    // From the call: landings at about 1.83, 1.93 and 2.03 s.
    host.Seconds(1.5);  // 1.76 s
    EXPECT_FALSE(stack.stackedCoins[0]->IsMeshVisible());
    host.Seconds(0.12);  // 1.88 s
    EXPECT_TRUE(stack.stackedCoins[0]->IsMeshVisible());
    EXPECT_FALSE(stack.stackedCoins[2]->IsMeshVisible());
    host.Seconds(0.1);  // 1.98 s
    EXPECT_FALSE(stack.stackedCoins[2]->IsMeshVisible());
    host.Seconds(0.14);  // 2.12 s
    EXPECT_TRUE(stack.stackedCoins[2]->IsMeshVisible());
    // GetCoinPos counts from 1, so the coin at index 0 belongs at position 1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stack.stackedCoins[i]->transform()->position(), stack.GetCoinPos(i + 1));
    host.Frames(1);
    EXPECT_TRUE(Flights().empty());
}

TEST_F(CoinEffectTest, MovedCoinsTurnTowardsTheirDestination) {
    struct Case {
        int from, to;
        float yaw;
    };
    // Stack 1 lies right of stack 0 on the board.
    ASSERT_LT(host.stack(0).transform()->position().x, host.stack(1).transform()->position().x);
    // The same move in both directions, so the sign of the yaw has to come from where the stacks
    // lie.
    for (const Case& c : {Case{0, 1, 90}, Case{1, 0, -90}}) {
        host.Lay(c.from, {CoinNo::Coin2});
        host.Tap(c.from);
        host.Tap(c.to);
        auto flights = Flights();
        ASSERT_EQ(flights.size(), 1u);
        EXPECT_EQ(flights[0]->_rot, (Vector3{-90, c.yaw, 0}));
        // Most of the way through its first turn, the copy faces its way.
        host.Seconds(0.28);
        // Angles read back from the transform do not keep the sign of -90, so the expected yaw is
        // normalised before comparing.
        EXPECT_NEAR(flights[0]->transform()->localEulerAngles().y, engine::NormalizeAngle(c.yaw),
                    6.0f);
        host.Seconds(1.5);
        EXPECT_TRUE(Flights().empty());
        EXPECT_TRUE(host.stack(c.to).stackedCoins.back()->IsMeshVisible());
        EXPECT_EQ(host.stack(c.to).stackedCoins.back()->transform()->position(),
                  host.stack(c.to).GetCoinPos(1));
        // The next case starts from this stack. A Coin2 left here would be selected along with the
        // new one and break the count of one flight.
        host.stack(c.to).RemoveAllCoins();
    }
}

// The real coin is removed before the copy has flown a single frame. The copy must still finish
// and disappear, and 2.5 s is well past the landing at about 1.83 s. The log is captured from
// before the deal, so an error at any point of the flight is caught.
TEST_F(CoinEffectTest, AFlightOutlivesItsRealCoinWithoutTrouble) {
    engine::Log::Capture log;
    DealInto(0, 1);
    host.stack(0).RemoveCoinLast();
    host.Frames(1);
    EXPECT_EQ(Flights().size(), 1u);
    host.Seconds(2.5);
    EXPECT_TRUE(Flights().empty());
    for (const auto& line : log.Lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
