#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "Net/Config/FunctionDefine.h"
#include "Shell/Screens/UiManager.h"
#include "Support/GameFixture.h"

namespace {

Commodity Pack(int id, int coins) {
    Commodity pack;
    pack.id = id;
    pack.posision = coins;
    return pack;
}

// The board controller credits a paid pack once, however often it started, and only logs a
// failed charge; once it is gone, its handlers are gone with it.
TEST(Charge, APaidPackIsCreditedOnceAndAFailedOneOnlyLogged) {
    engine::Log::SetEcho(false);
    TempDir data;
    GameHost host(SeededOptions(data.path(), 8));
    host.Seconds(2);
    ASSERT_NE(FunctionDefine::Instance, nullptr);
    engine::Log::Capture log;
    FunctionDefine::Instance->OnChargeSucc(Pack(3, 5000));
    host.Seconds(1);
    EXPECT_EQ(UiManager::TotalCoins(), 170 + 5000);
    EXPECT_TRUE(log.Contains("GameManager OnChargeSuccess index = 3"));

    FunctionDefine::Instance->OnChargeFailed(Pack(4, 9000), 1, "declined", true);
    host.Seconds(1);
    EXPECT_EQ(UiManager::TotalCoins(), 170 + 5000);
    EXPECT_TRUE(log.Contains("GameManager OnChargeFailed index = 4"));

    // A restart reloads the scene; the configuration object lives on, the board is new.
    UiManager::Instance->RestartGame();
    host.Seconds(2);
    const int before = UiManager::TotalCoins();
    FunctionDefine::Instance->OnChargeSucc(Pack(5, 100));
    host.Seconds(1);
    EXPECT_EQ(UiManager::TotalCoins(), before + 100) << "credited once, by the new board only";
    engine::Log::SetEcho(true);
}

}  // namespace
