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

    int curLevel = 0;
    std::array<int, levelSize> level1Coins{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::array<int, levelSize> srcArray{};
    std::vector<int> sourceArray;
    int minCoin = 0;
    int levelCoin = 0;
    int unlockedCoin = 3;
    // Empty templates are taken from the board controller, which owns the coin bodies.
    engine::Ref<Coin> digit1Coin;
    engine::Ref<Coin> digit2Coin;
    engine::Ref<Coin> digit3Coin;
    engine::Ref<Coin> grayCoin;
    std::vector<engine::Material> allCoinMats;
    engine::Ref<engine::GameObject> animLevel;
    engine::Ref<engine::GameObject> mainLevel;
    engine::Ref<GameManager> gameManager;

    // Builds the level at creation, so stacks that restore their coins find the catalogue.
    void Awake() override;
    // Finishes a level change that a quit or a kill interrupted.
    void Start() override;

    void AssignLevelData();
    void AssignCoins();
    engine::Material FindMaterial(int position) const;
    void NextLevel();
    void LevelMoveAnimation();

  private:
    Coin* TemplateFor(int value) const;
    void ResetBoardForLevel();
};
