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

    std::vector<PrograssionThings> AllCoinUis;
    engine::Ref<engine::GameObject> nonGoalWorldPos;
    engine::Ref<engine::Text> lastGoalTxt;
    engine::Color normalClr = engine::Color::White();
    engine::Color selectCoinClr = engine::Color::White();
    std::string trueMarkSprite = "TrueMark";
    std::string bgSprite = "GoalBg";
    std::string selectSprite = "GoalSelect";
    int nextGoal = 0;
    bool once = false;
    engine::Ref<engine::GameObject> topAnimPos;
    bool effectTrue = false;
    float _effectTime = 0;

    void Awake() override;
    void Update() override;

    void SetProgession(const std::string& coinName, engine::GameObject* spawnPoint,
                       StackMain* stack);
    void ResetForLevel();
    void SetData();
    void ShowGoal();
    void GoalCompleted(int goal);

  private:
    void DiscoveryAnim(const PrograssionThings* goal, engine::GameObject* spawnPoint);
    int FindGoal(const std::string& coinName) const;
};
