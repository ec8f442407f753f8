/*
 * Checks which stacks are put up for sale as higher coin numbers are discovered and as stacks are
 * opened. StackService works on the manager's list of stacks: one call offers stacks by discovered
 * number, another offers the one after the last open stack as frames run. Most tests first lock
 * the whole board, set up the few states they need, call the service and read the states back. The
 * ad role, held by AdsMain, is cleared or placed explicitly because it affects the outcome.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "App/GameHost.h"
#include "Engine/Core/Log.h"
#include "Game/AdStack/AdsMain.h"
#include "Game/Board/GameManager.h"
#include "Game/Levels/LevelSetup.h"
#include "Game/Levels/StackService.h"
#include "Game/Stacks/StackMain.h"
#include "Shell/Screens/UiManager.h"
#include "Support/GameFixture.h"

namespace {

class UnlockTest : public GameFixture {
  protected:
    void SetUp() override { Start(13, 2); }
    std::vector<StackStatus> States() {
        std::vector<StackStatus> states;
        for (auto& stack : gm().allStack)
            states.push_back(stack->stackStatus);
        return states;
    }
    // Every stack locked, the ad role nowhere, so each case starts from the same board.
    void LockAll() {
        // The role is dropped before the stacks are locked, so no stack is still treated as the ad
        // stack afterwards. A scene without AdsMain is accepted.
        if (AdsMain* ads = UiManager::Instance->adsMain.get())
            ads->adsStack = nullptr;
        for (auto& stack : gm().allStack) {
            stack->stackStatus = StackStatus::Lock;
            stack->SetLocked();
        }
    }
    void Lock(int i) {
        Stack(i).stackStatus = StackStatus::Lock;
        Stack(i).SetLocked();
    }
};

TEST_F(UnlockTest, LevelZeroOffersTheFourthStackAtStart) {
    EXPECT_EQ(Stack(0).stackStatus, StackStatus::Open);
    EXPECT_EQ(Stack(2).stackStatus, StackStatus::Open);
    EXPECT_EQ(Stack(3).stackStatus, StackStatus::ReadyToOpen);
    EXPECT_EQ(Stack(4).stackStatus, StackStatus::Lock);
}

TEST_F(UnlockTest, DiscoveriesOfferOneStackPerNumberAboveTheWindow) {
    const LevelSetup* levels = UiManager::Instance->levelSetup.get();
    struct Case {
        int unlockedCoin;
        int offered;  // stacks 0 .. offered-1 offered
    };
    // The number offered is unlockedCoin + 1, kept between 0 and the 12 stacks: -1 gives 0, 3
    // gives 4, and 11 and 500 both give 12.
    const Case cases[] = {{-1, 0}, {0, 1}, {3, 4}, {6, 7}, {11, 12}, {500, 12}};
    for (const Case& c : cases) {
        // Offers from the previous case would otherwise remain and hide a count that is too low.
        LockAll();
        StackService::UnlockStacksForLevel(&gm().allStack, c.unlockedCoin, levels, nullptr);
        const auto states = States();
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(states[i], i < c.offered ? StackStatus::ReadyToOpen : StackStatus::Lock)
                << "unlockedCoin " << c.unlockedCoin << " stack " << i;
    }
}

TEST_F(UnlockTest, OffersCountFromTheLevelsWindow) {
    LevelSetup& levels = *UiManager::Instance->levelSetup;
    LockAll();
    levels.levelCoin = 18;
    // The level's first number is taken off: 24 - 18 = 6, so stack 6 is the last one offered and
    // stack 7 stays locked.
    StackService::UnlockStacksForLevel(&gm().allStack, 24, &levels, nullptr);
    EXPECT_EQ(Stack(6).stackStatus, StackStatus::ReadyToOpen);
    EXPECT_EQ(Stack(7).stackStatus, StackStatus::Lock);
}

TEST_F(UnlockTest, OpenStacksStayOpenAndAnAdStackHandsItsRoleOn) {
    AdsMain& ads = *UiManager::Instance->adsMain;
    LockAll();
    Stack(0).SetUnlocked();
    ads.ResetForLevel(0);
    // The indexes are read from the list of ad stacks, so the test holds whichever stacks that
    // list names.
    const int adIndex = ads.adsStacks.at(0);
    const int nextAdIndex = ads.adsStacks.at(1);
    ASSERT_EQ(Stack(adIndex).stackStatus, StackStatus::Ads);
    // Passing the ad stack's own index as the discovered number makes it the last stack offered.
    // It has to give up the ad role for that, and the role goes to the next entry in the list.
    StackService::UnlockStacksForLevel(&gm().allStack, adIndex, UiManager::Instance->levelSetup,
                                       &ads);
    EXPECT_EQ(Stack(0).stackStatus, StackStatus::Open);
    EXPECT_EQ(Stack(adIndex).stackStatus, StackStatus::ReadyToOpen);
    EXPECT_EQ(ads.curAdsStack, 1);
    EXPECT_EQ(Stack(nextAdIndex).stackStatus, StackStatus::Ads);
}

TEST_F(UnlockTest, TheStackAfterTheLastOpenOneIsOfferedEveryFrame) {
    AdsMain& ads = *UiManager::Instance->adsMain;
    LockAll();
    for (int i = 0; i <= 5; ++i)
        Stack(i).SetUnlocked();
    // The ad role sits further on, out of the way.
    ads.ResetForLevel(3);
    host_->Frames(1);
    EXPECT_EQ(Stack(6).stackStatus, StackStatus::ReadyToOpen);
    EXPECT_EQ(Stack(7).stackStatus, StackStatus::Lock);
    // Locks the offered stack again by hand. The next frame must restore the offer, which shows
    // that it is worked out anew and not made just once.
    Lock(6);
    host_->Frames(1);
    EXPECT_EQ(Stack(6).stackStatus, StackStatus::ReadyToOpen);
}

TEST_F(UnlockTest, LastOpenStackSkipsTheAdStack) {
    LockAll();
    const auto* stacks = &gm().allStack;
    EXPECT_EQ(StackService::GetLastOpenStackIndex(nullptr, nullptr), 0);
    // A result of 0 can mean that no stack is open as well as that stack 0 is the last open one,
    // so callers cannot tell the two apart.
    EXPECT_EQ(StackService::GetLastOpenStackIndex(stacks, nullptr), 0);
    for (int i = 0; i <= 4; ++i)
        Stack(i).SetUnlocked();
    EXPECT_EQ(StackService::GetLastOpenStackIndex(stacks, nullptr), 4);
    // Stack 4 is open but passed as the ad stack, so the search falls back to 3.
    EXPECT_EQ(StackService::GetLastOpenStackIndex(stacks, &Stack(4)), 3);
    const StackService::Stacks empty;
    EXPECT_EQ(StackService::GetLastOpenStackIndex(&empty, nullptr), 0);
}

TEST_F(UnlockTest, MissingPiecesChangeNothing) {
    LockAll();
    // These calls each lack a list, a level setup or any stacks, and must return without touching
    // the board.
    StackService::UnlockStacksForLevel(nullptr, 5, UiManager::Instance->levelSetup, nullptr);
    StackService::UnlockStacksForLevel(&gm().allStack, 5, nullptr, nullptr);
    StackService::UpdateNextStackUnlock(nullptr, nullptr);
    const StackService::Stacks empty;
    StackService::UpdateNextStackUnlock(&empty, nullptr);
    // The empty entry is skipped but still counts as a position. Stack 1 stays at index 1 and is
    // offered, while stacks 0 and 2 are not in this list and stay locked.
    StackService::Stacks withGap{nullptr, &Stack(1)};
    StackService::UnlockStacksForLevel(&withGap, 5, UiManager::Instance->levelSetup, nullptr);
    EXPECT_EQ(Stack(0).stackStatus, StackStatus::Lock);
    EXPECT_EQ(Stack(1).stackStatus, StackStatus::ReadyToOpen);
    EXPECT_EQ(Stack(2).stackStatus, StackStatus::Lock);
}

}  // namespace
