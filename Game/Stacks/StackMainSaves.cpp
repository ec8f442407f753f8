#include "Game/Stacks/StackMain.h"

#include "Engine/Settings/Settings.h"
#include "Util/StoredKeys.h"

// How a stack keeps its coins and its lock state across starts.

using engine::Settings;

namespace {
constexpr const char* kNoCoin = "NoCoin";
constexpr const char* kGrayCoin = "GrayCoin";
}  // namespace

// ---- Persistence ----

std::string StackMain::UnlockKey() const {
    return StoredKeys::StackUnlocked(gameObject()->name);
}

std::string StackMain::SlotKey(int slot) const {
    return StoredKeys::StackSlot(gameObject()->name, slot);
}

void StackMain::SaveCoins() {
    for (int i = 0; i < Capacity(); ++i) {
        const bool held = i < stackedCoinsTotal() && stackedCoins[i];
        Settings::SetString(SlotKey(i), held ? CoinNoName(stackedCoins[i]->coinNo) : kNoCoin);
    }
}

void StackMain::SetSaveCoins() {
    int grayRead = 0;
    for (int i = 0; i < Capacity(); ++i) {
        const std::string stored = Settings::GetString(SlotKey(i), kNoCoin);
        if (stored == kNoCoin)
            continue;
        const bool gray = stored == kGrayCoin;
        if (gray)
            ++grayRead;
        const int before = stackedCoinsTotal();
        AddStartCoin(stored, gray && grayRead == 2);
        // Only a mystery coin that came back marks the stack; a skipped one would leave it
        // waiting for a reveal that never comes.
        if (gray && stackedCoinsTotal() > before)
            haveGrayCoin = true;
    }
    CheckForMerge();
}

void StackMain::SetStartThings() {
    if (Settings::GetInt(UnlockKey(), 0) == 1) {
        stackStatus = StackStatus::Open;
        SetUnlocked();
        SetSaveCoins();
    } else if (stackStatus == StackStatus::Open) {
        SetUnlocked();
        SetSaveCoins();
    } else if (stackStatus == StackStatus::Lock) {
        SetLocked();
    }
    UpdateUi();
    setUp_ = true;
}
