#pragma once

#include <string_view>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"
#include "Game/Stacks/StackMain.h"

// The rewards the game ties to advertisements: renting a stack for a while, a timed double merge
// reward, coin gifts, a paid shuffle, a paid deal and the periodic break gift. Each is granted as
// soon as it is chosen. It also decides which board stack carries the ad role.
class AdsMain : public engine::Component {
    ENGINE_COMPONENT(AdsMain)
  public:
    static constexpr std::string_view curAdsStackKey = "curAdsStack";
    static constexpr std::string_view adTimerKey = "adTimer";
    static constexpr int doubleRewardPrice = 200;
    static constexpr int shufflePrice = 100;
    static constexpr int giftCoins = 100;

    engine::Ref<engine::Button> doubleRewardBtn;
    engine::Ref<engine::GameObject> sec60DoubleBtn;
    engine::Ref<engine::GameObject> doubleRewScr;
    engine::Ref<engine::Text> rewSecText;
    engine::Ref<engine::Image> fillBar;
    int adShown = 0;
    engine::Ref<StackMain> adsStack;
    bool isRentStack = false;
    float _timeRent = 0;
    float timeRent = 60;
    bool isDoubleReward = false;
    float _timeReward = 0;
    int doubleRewardTime = 60;
    std::vector<int> adsStacks;
    int curAdsStack = 0;
    engine::Ref<engine::GameObject> adsCoinPre;
    float adsCoinTimer = 30;
    engine::Ref<engine::GameObject> adBreakScreenUi;
    float adsWaitTime = 60;
    int adsRewardCoin = 10;
    float time = 0;

    void Awake() override;
    void Update() override;

    void StartAd(int number);
    void RvStackClicked(StackMain* stack);
    void GiveAdsRewards();
    void GiveDoubleReward();
    void InterstitialAdClosedEvent();
    void SetNextAdStack();
    void ResetForLevel(int level);
    void ReadyToEmptyStack();
    void CreatAdCoins(engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3);
    // Whether the emptying of a rented stack is under way.
    bool IsEmptying() const { return emptying_; }

  private:
    engine::Routine EmptyRentedStack();
    void UpdateBreakGift(float dt);
    void UpdateRent(float dt);
    void UpdateDoubleReward(float dt);
    void EndDoubleReward();
    void SetAdRoleAt(int index);
    StackMain* BoardStack(int position) const;
    bool emptying_ = false;
};
