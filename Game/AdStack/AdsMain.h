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
#include "Util/StoredKeys.h"

// The rewards the game ties to advertisements: renting a stack for a while, a timed double merge
// reward, coin gifts, a paid shuffle, a paid deal and the periodic break gift. Each is granted as
// soon as it is chosen. It also decides which board stack carries the ad role.
class AdsMain : public engine::Component {
    ENGINE_COMPONENT(AdsMain)
  public:
    static constexpr std::string_view curAdsStackKey = StoredKeys::CurAdsStack;
    static constexpr std::string_view adTimerKey = StoredKeys::AdTimer;
    static constexpr int doubleRewardPrice = 200;
    static constexpr int shufflePrice = 100;
    static constexpr int giftCoins = 100;

    // The reward numbers StartAd takes. The ad-coin token reports its own number and is granted
    // nothing more (the token was the gift); it falls through GiveAdsRewards on purpose, as any
    // unknown number does.
    struct Reward {
        static constexpr int RentStack = 1;     // a tap on the stack in Ads: rent it
        static constexpr int DoubleReward = 2;  // double merge rewards for a while, for 200 coins
        static constexpr int CoinGift = 3;      // 100 coins
        static constexpr int AdCoinToken = 4;   // a tap on an ad-coin token: nothing more
        static constexpr int PaidShuffle = 5;   // a shuffle for 100 coins
        static constexpr int DealGift = 6;      // 100 coins and a deal
    };

    // Double-reward button, its "60 SEC" tag, the banner shown while it runs, the banner's
    // seconds text and fill bar.
    engine::Ref<engine::Button> doubleRewardBtn;
    engine::Ref<engine::GameObject> sec60DoubleBtn;
    engine::Ref<engine::GameObject> doubleRewScr;
    engine::Ref<engine::Text> rewSecText;
    engine::Ref<engine::Image> fillBar;
    // The reward being granted (a Reward number), 0 between grants.
    int adShown = 0;
    // The rented stack, whether its rent runs, seconds rented so far and the rent's length.
    engine::Ref<StackMain> adsStack;
    bool isRentStack = false;
    float _timeRent = 0;
    float timeRent = 60;
    // Whether the double reward runs, its seconds so far and its length.
    bool isDoubleReward = false;
    float _timeReward = 0;
    int doubleRewardTime = 60;
    // Board indexes that carry the ad role in turn, and the position reached in that list
    // (stored under "curAdsStack").
    std::vector<int> adsStacks;
    int curAdsStack = 0;
    // Template and lifetime of the ad-coin token.
    engine::Ref<engine::GameObject> adsCoinPre;
    float adsCoinTimer = 30;
    // The break gift: its screen, the seconds of play between gifts, the coins it gives and the
    // seconds of play since the last one (stored under "adTimer").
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
