#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"
#include "Game/Levels/PrograssionThings.h"
#include "Util/StoredKeys.h"

class StackMain;

// The five goal coins of a level: marks reached goals, flies discovered coins to their goal,
// pays the new-maximum reward and ends the level at its last goal.
class PrograssionMain : public engine::Component {
    ENGINE_COMPONENT(PrograssionMain)
  public:
    static constexpr std::string_view nextGoalKey = StoredKeys::NextGoal;
    static constexpr std::string_view maxCoinKey = StoredKeys::MaxCoin;
    // Discoveries made while restored coins settle must not fly across the screen.
    static constexpr float effectDelay = 5;

    // The goals in order; their count is the scene's, and a level past the first fills five.
    std::vector<PrograssionThings> AllCoinUis;
    // Where a discovered coin that is no goal flies.
    engine::Ref<engine::GameObject> nonGoalWorldPos;
    // Shows the number of the level's last goal.
    engine::Ref<engine::Text> lastGoalTxt;
    // Background of a goal not yet reached, and the number colour of the goal sought now.
    engine::Color normalClr = engine::Color::White();
    engine::Color selectCoinClr = engine::Color::White();
    // Sprites of a reached goal, a goal not yet sought, and the goal sought now.
    std::string trueMarkSprite = "TrueMark";
    std::string bgSprite = "GoalBg";
    std::string selectSprite = "GoalSelect";
    // Index of the goal sought now (stored under "NextGoal"); back to 0 when a level ends.
    int nextGoal = 0;
    // The goals have been marked in the first frame of play.
    bool once = false;
    // Where a discovered coin first flies before it turns towards its goal.
    engine::Ref<engine::GameObject> topAnimPos;
    // Discovery flights are allowed, after effectDelay seconds of play counted in _effectTime.
    bool effectTrue = false;
    float _effectTime = 0;

    void Awake() override;
    void Update() override;

    // A discovered coin: a goal it matches is reached (the last one ends the level), and a new
    // highest coin ever ("MaxCoin") pays 100 plus 50 per goal now reached in the level (so 100
    // when it ended the level).
    void SetProgession(const std::string& coinName, engine::GameObject* spawnPoint,
                       StackMain* stack);
    // Past level 0 the goals become the window's 8th, 10th, 12th, 14th and 16th numbers; at
    // level 0 they stay the scene's.
    void ResetForLevel();
    // Marks the goals below nextGoal reached and highlights nextGoal.
    void SetData();
    void ShowGoal();
    void GoalCompleted(int goal);

  private:
    void DiscoveryAnim(const PrograssionThings* goal, engine::GameObject* spawnPoint);
    int FindGoal(const std::string& coinName) const;
};
