#pragma once

#include <vector>

#include "Engine/Core/Object.h"

class StackMain;
class LevelSetup;
class AdsMain;

// Which stacks are offered for unlocking as the player discovers coins.
class StackService {
  public:
    using Stacks = std::vector<engine::Ref<StackMain>>;

    // Offers stacks 0 .. unlockedCoin - levelCoin, so each discovered number offers one more. A
    // locked one becomes buyable; the ad stack too, once its role has moved on.
    static void UnlockStacksForLevel(const Stacks* stacks, int unlockedCoin,
                                     const LevelSetup* levelSetup, AdsMain* adsController);
    // Every frame: the stack after the last open one is always offered.
    static void UpdateNextStackUnlock(const Stacks* stacks, AdsMain* adsController);
    // The last Open stack that is not the rented one; 0 when there is none.
    static int GetLastOpenStackIndex(const Stacks* stacks, const StackMain* adStack);

  private:
    static void Offer(StackMain& stack, AdsMain* adsController);
};
