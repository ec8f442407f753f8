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
    // What the double reward and the paid shuffle cost, and what each coin gift gives.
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
    // seconds text ("00:59" down to "00:00") and fill bar (the share of the time left).
    engine::Ref<engine::Button> doubleRewardBtn;
    engine::Ref<engine::GameObject> sec60DoubleBtn;
    engine::Ref<engine::GameObject> doubleRewScr;
    engine::Ref<engine::Text> rewSecText;
    engine::Ref<engine::Image> fillBar;
    // The reward being granted (a Reward number), 0 between grants.
    int adShown = 0;
    // The stack rented last (or being rented), whether its rent runs, seconds rented so far
    // and the rent's length. The rent is not stored: a restart runs no countdown.
    engine::Ref<StackMain> adsStack;
    bool isRentStack = false;
    float _timeRent = 0;
    float timeRent = 60;
    // Whether the double reward runs, its seconds so far and its length in seconds.
    bool isDoubleReward = false;
    float _timeReward = 0;
    int doubleRewardTime = 60;
    // Board indexes that carry the ad role in turn, and the position reached in that list
    // (stored under "curAdsStack").
    std::vector<int> adsStacks;
    int curAdsStack = 0;
    // Template of the ad-coin token and its lifetime in seconds.
    engine::Ref<engine::GameObject> adsCoinPre;
    float adsCoinTimer = 30;
    // The break gift: its screen, the seconds of play between gifts, the coins it gives and the
    // seconds of play since the last one (stored under "adTimer" every frame in play, but
    // counted again from 0 at every start).
    engine::Ref<engine::GameObject> adBreakScreenUi;
    float adsWaitTime = 60;
    int adsRewardCoin = 10;
    float time = 0;

    void Awake() override;
    void Update() override;

    // Closes the no-coin hint, then grants reward `number` (a Reward number) at once; no
    // advertisement is shown first.
    void StartAd(int number);
    // A tap on the stack with the ad role: it becomes the rented stack.
    void RvStackClicked(StackMain* stack);
    // Grants the reward adShown names and sets adShown back to 0.
    void GiveAdsRewards();
    // Nothing while one runs or with fewer coins than the price.
    void GiveDoubleReward();
    // The break gift: hides its screen and pays adsRewardCoin.
    void InterstitialAdClosedEvent();
    // Moves the ad role on to the next entry of adsStacks; past the end no stack has it.
    void SetNextAdStack();
    // Level L starts with the ad role at adsStacks[L], so levels past the list have none.
    void ResetForLevel(int level);
    // Moves the rented stack's coins to the first empty open stack (waiting frame by frame
    // until one exists), then offers the stack for rent again; one emptying at a time.
    void ReadyToEmptyStack();
    // Places an ad-coin token at p2; p1 and p3 are accepted and not used.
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
