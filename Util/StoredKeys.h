#pragma once

#include <string>
#include <string_view>

// Every key the game stores in the settings store, in one place (Shell/README.md lists what each
// holds). Classes that the design gives a key constant of their own (UiManager::CoinString,
// AudioManager::soundKey ...) define it from here. UiManager::RestartGame erases all of them.
namespace StoredKeys {

// Screens and balance.
inline constexpr std::string_view Coins = "Coins";
inline constexpr std::string_view Times = "Times";
inline constexpr std::string_view Tries = "Tries";
inline constexpr std::string_view RestartGame = "RestartGame";
// Levels and goals.
inline constexpr std::string_view Level = "Level";
inline constexpr std::string_view LvlDisplay = "LvlDisplay";
inline constexpr std::string_view NextGoal = "NextGoal";
inline constexpr std::string_view MaxCoin = "MaxCoin";
// The board: set once the first board (the tutorial's) has been dealt.
inline constexpr std::string_view FirstGame = "FirstGame";
// The rented stack.
inline constexpr std::string_view CurAdsStack = "curAdsStack";
inline constexpr std::string_view AdTimer = "adTimer";
// Tutorial: the whole of it, and each step under this prefix and the step's index.
inline constexpr std::string_view TutoDone = "tutoDone";
// Sound and vibration switches (0 means on).
inline constexpr std::string_view IsSoundOn = "IsSoundOn";
inline constexpr std::string_view IsVibrateOn = "IsVibrateOn";
// Utilities.
inline constexpr std::string_view GameCounter = "gameCounter";
inline constexpr std::string_view RateCounter = "rateCounter";
inline constexpr std::string_view HighCoins = "HighCoins";
// Payment configuration.
inline constexpr std::string_view UserId = "Brindlewick_UserId";

// A stack's slot: the stack's object name, "Coin" and the slot index from the bottom.
inline std::string StackSlot(std::string_view stackName, int slot) {
    return std::string(stackName) + "Coin" + std::to_string(slot);
}
// Whether a stack was bought open: the stack's object name and "Unlocked".
inline std::string StackUnlocked(std::string_view stackName) {
    return std::string(stackName) + "Unlocked";
}
// A tutorial step done: "tutoDone" and the step's index.
inline std::string TutoStep(int index) {
    return std::string(TutoDone) + std::to_string(index);
}

}  // namespace StoredKeys
