/*
 * Works on a stack list passed in by pointer, which may be null; the position in that list sets
 * the order of unlocking, and nothing is kept between calls.
 */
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

    static void UnlockStacksForLevel(const Stacks* stacks, int unlockedCoin,
                                     const LevelSetup* levelSetup, AdsMain* adsController);
    static void UpdateNextStackUnlock(const Stacks* stacks, AdsMain* adsController);
    static int GetLastOpenStackIndex(const Stacks* stacks, const StackMain* adStack);

  private:
    static void Offer(StackMain& stack, AdsMain* adsController);
};
