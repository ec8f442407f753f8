#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "App/GameHost.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Settings/SettingsStore.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Game/Board/GameManager.h"
#include "Game/Stacks/StackMain.h"
#include "Shell/Screens/UiManager.h"
#include "Support/GameFixture.h"

// A TestGame with what the board tests need: boards stored before a start, taps on stacks,
// clicks on the board buttons.
class BoardTestHost : public TestGame {
  public:
    using Value = std::variant<int, std::string>;

    explicit BoardTestHost(uint64_t seed = 1) : seed_(seed) {}

    // Values stored before the next start (what an earlier game left).
    void Store(const std::string& key, Value value) { pending_[key] = std::move(value); }
    // A stack's slots, bottom first, as an earlier game saved them.
    void StoreStack(int stack, const std::vector<std::string>& coins) {
        for (int i = 0; i < 10; ++i)
            Store(StackName(stack) + "Coin" + std::to_string(i),
                  i < static_cast<int>(coins.size()) ? coins[i] : "NoCoin");
    }
    // A returning player: no tutorial board, no tutorial gates, no new-maximum gifts.
    void StoreReturningPlayer() {
        Store("FirstGame", 1);
        Store("tutoDone", 1);
        for (int i = 0; i < 4; ++i)
            Store("tutoDone" + std::to_string(i), 1);
        Store("MaxCoin", 999);
    }

    // Starts the game (again, on the same data) and runs until the stacks have restored.
    void Launch(int frames = 10) {
        if (!host_)
            Open(seed_);
        if (!pending_.empty()) {
            // Written before a start, as an earlier run would have left them.
            for (auto& [key, value] : pending_) {
                if (auto* i = std::get_if<int>(&value))
                    host_->settings().SetInt(key, *i);
                else
                    host_->settings().SetString(key, std::get<std::string>(value));
            }
            pending_.clear();
        }
        host_->Relaunch();
        Frames(frames);
    }
    void Relaunch(int frames = 10) { Launch(frames); }

    GameManager& manager() {
        auto* object = engine().Find("GameManager");
        EXPECT_NE(object, nullptr);
        return *object->GetComponent<GameManager>();
    }
    StackMain& stack(int index) { return *manager().allStack.at(index); }
    static std::string StackName(int index) { return "Stack" + std::to_string(index); }

    // A press on the stack's body through the input path, handled in the next frame.
    void Tap(StackMain& target) {
        EXPECT_TRUE(host_->TapObject(target.gameObject()).ok());
        Frames(1);
    }
    void Tap(int index) { Tap(stack(index)); }
    void Click(engine::Button* button) { ClickButtonThen(*host_, button, 1); }
    void ClickDeal() { Click(manager().dealBtn.get()); }
    void ClickMerge() { Click(manager().mergeBtn.get()); }
    void ClickShuffle() { Click(manager().shuffleBtn.get()); }

    // The stack's coins by name, bottom first.
    std::vector<std::string> Coins(int index) {
        std::vector<std::string> names;
        for (auto& coin : stack(index).stackedCoins)
            names.push_back(coin ? CoinNoName(coin->coinNo) : "?");
        return names;
    }
    std::vector<std::string> StoredSlots(int index) {
        std::vector<std::string> names;
        for (int i = 0; i < 10; ++i)
            names.push_back(engine::Settings::GetString(
                StackName(index) + "Coin" + std::to_string(i), "<none>"));
        return names;
    }
    // Lays coins on a stack at once, as a deal would without its flights.
    void Lay(int index, const std::vector<CoinNo>& coins) {
        for (CoinNo coin : coins)
            stack(index).AddCoin(coin, true, 0, manager().spawnPosRot);
    }
    static std::vector<CoinNo> Repeat(CoinNo coin, int count) {
        return std::vector<CoinNo>(count, coin);
    }
    int coins() const { return UiManager::TotalCoins(); }

  private:
    uint64_t seed_;
    std::map<std::string, Value> pending_;
};

// Most board suites start past the tutorial, so no tutorial gate or gift changes what they see.
class ReturningPlayerBoardTest : public ::testing::Test {
  protected:
    void SetUp() override { host.StoreReturningPlayer(); }
    BoardTestHost host;
};
