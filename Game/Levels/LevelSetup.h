#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/MeshRenderer.h"
#include "Game/Stacks/Coin.h"

class GameManager;

// Builds each level: its window of sixteen coin numbers, the deal sequence, the goals and the
// coin catalogue; and runs the change from one level to the next.
class LevelSetup : public engine::Component {
    ENGINE_COMPONENT(LevelSetup)
  public:
    // Coin numbers per level, and catalogue entries: those numbers and the mystery coin.
    static constexpr int levelSize = 16;
    static constexpr int catalogueSize = 17;
    // Numbers past this have no coin body.
    static constexpr int maxPrintedCoin = 999;
    // The last level whose start number still has a coin body; a stored level past it would
    // deal from an empty catalogue.
    static constexpr int maxLevel = (maxPrintedCoin - 6) / 9;
    // Set, with "Level", in the frame the last goal falls, and cleared in the frame the new
    // board is dealt: a start that finds it set lays the new level's board itself.
    static constexpr std::string_view newBoardKey = "NewLevelBoard";

    // The zero-based level index, read from "Level" and kept within 0 .. maxLevel.
    int curLevel = 0;
    // The base window; level L adds 9 * L to each, so consecutive levels share seven numbers.
    std::array<int, levelSize> level1Coins{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // The level's window, and the same numbers as the deal sequence the board reads (a deal
    // takes its groups from the front).
    std::array<int, levelSize> srcArray{};
    std::vector<int> sourceArray;
    // First number of the window (0 at level 0); levelCoin is what the unlock schedule counts
    // the discovered coins from.
    int minCoin = 0;
    int levelCoin = 0;
    // Printed number the level starts with as its highest discovered coin (3 at level 0, the
    // window's seventh number at later levels), handed to the board controller.
    int unlockedCoin = 3;
    // Empty templates are taken from the board controller, which owns the coin bodies.
    engine::Ref<Coin> digit1Coin;
    engine::Ref<Coin> digit2Coin;
    engine::Ref<Coin> digit3Coin;
    engine::Ref<Coin> grayCoin;
    std::vector<engine::Material> allCoinMats;
    // The incoming board's visual and the real board, slid past each other at a level change.
    engine::Ref<engine::GameObject> animLevel;
    engine::Ref<engine::GameObject> mainLevel;
    // Taken from UiManager when the scene does not set it.
    engine::Ref<GameManager> gameManager;

    // Builds the level at creation, so stacks that restore their coins find the catalogue.
    void Awake() override;
    // Finishes a level change that a quit or a kill interrupted.
    void Start() override;

    // The window, deal sequence, start values and goals of curLevel, then its catalogue.
    void AssignLevelData();
    // Replaces the board's catalogue: one parked copy per number of the window, the mystery coin
    // after them, and each empty entry filled from two positions before it.
    void AssignCoins();
    // The colour of a catalogue position (cycling through allCoinMats), not of a number, so a
    // number may change colour from one level to the next.
    engine::Material FindMaterial(int position) const;
    // Only in play and below maxLevel: stores the next level, clears the stacks with their
    // rewards, then builds the level and slides the boards.
    void NextLevel();
    // The slide; at its end the stacks reset (board positions 0 .. 6 open) and the new board is
    // dealt half a second later.
    void LevelMoveAnimation();

  private:
    Coin* TemplateFor(int value) const;
    void ResetBoardForLevel();
};
