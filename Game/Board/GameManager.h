#pragma once

#include <map>
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/ParticleEffect.h"
#include "Game/Board/ProductData.h"
#include "Game/Stacks/Coin.h"
#include "Game/Stacks/CoinNo.h"
#include "Game/Stacks/StackMain.h"
#include "Net/Api/Commodity.h"

// The board controller: board settings, the selection, deals, the coin catalogue of the level
// and its discoveries, merges and the shuffle.
class GameManager : public engine::Component {
    ENGINE_COMPONENT(GameManager)
  public:
    // The level's catalogue, ordered by coin number, the mystery template after the numbered
    // ones; built per level by the level set-up from the templates below.
    std::vector<engine::Ref<Coin>> allCoins;
    // Coin bodies the level set-up builds the catalogue from (scene templates): one, two and three
    // digit coins, the mystery coin, and the colours used by catalogue position.
    engine::Ref<Coin> digit1Coin;
    engine::Ref<Coin> digit2Coin;
    engine::Ref<Coin> digit3Coin;
    engine::Ref<Coin> grayCoin;
    std::vector<engine::Material> allCoinMats;

    // The board's stacks in board order, which fixes deal order, unlock order and the tutorial's
    // positions; and a stack's capacity.
    std::vector<engine::Ref<StackMain>> allStack;
    int maxCoininStack = 10;
    // Lift of selected coins, and extra height of the arc of dealt coins.
    float selectedCoinY = 0.3f;
    float newDealYpos = 0.1f;
    // Printed number of the highest coin discovered in this level (the level set-up replaces the
    // default at start).
    int unlockedCoin = 5;
    // No stack was open at the last deal: only the shuffle is offered.
    bool isShuffle = false;
    // The selection: whether there is one, its coin number, how many coins and from which stack.
    bool isSelected = false;
    CoinNo selectedCoinNo = CoinNo::Coin1;
    int selectedCoinNumber = 0;
    engine::Ref<StackMain> selectedStack;
    // Stacks waiting in Merge for the merge button, and the coins of the next number each gets.
    std::vector<engine::Ref<StackMain>> stacksForMerge;
    int coinAfterMerge = 2;
    // The deal price label and the coin icon beside it.
    engine::Ref<engine::Text> dealPriceTxt;
    engine::Ref<engine::GameObject> iconObject;
    // The three board buttons, and the alternative deal button UIService::ShowDeal can show.
    engine::Ref<engine::Button> mergeBtn;
    engine::Ref<engine::Button> dealBtn;
    engine::Ref<engine::Button> shuffleBtn;
    engine::Ref<engine::GameObject> dealAdBtn;
    // Price of the next deal and the normal one; coins per merged stack and their multiplier
    // (2 while the ads' double reward runs).
    int newDealPrice = 10;
    int baseDealPrice = 10;
    int mergeReward = 15;
    int rewardMul = 1;
    // Merge burst, and the star trail of a coin flying to its goal.
    engine::Ref<engine::ParticleEffect> partMerge;
    engine::Ref<engine::ParticleEffect> partStar;
    // Seconds of the merge collapse (and the pause after it), of a flight, and between the
    // flights of one stack's coins; where dealt coins start from.
    float mergeSpeed = 0.3f;
    float moveSpeed = 1;
    float spawnSpeed = 0.1f;
    PosRot spawnPosRot{};
    // Timing of the level change, and the delay of a goal's tick.
    float newLevelAnimTime = 2.5f;
    // The combo banner of a merge of several stacks.
    engine::Ref<engine::Text> mergeComboTxt;
    // The first-play set-up has not run yet.
    bool once = true;

    void Start() override;
    void OnDestroy() override;

    // Charge callbacks: a paid pack is credited, a failed charge only logged.
    void OnChargeSuccess(const Commodity& commodity);
    void OnChargeFailed(const Commodity& commodity);
    // Opens the deposit panel for a coin pack; an index the table lacks buys pack 1.
    void BuyProduct(int index);
    static Commodity CommodityOf(int index);
    void Update() override;

    // The deal and merge buttons; each does nothing until the tutorial has reached its step.
    void BtnDealNew();
    void BtnMergeStack();
    // Grants 50 coins, then starts the board afresh.
    void BtnShuffle();
    // Empties the open, merging and full stacks and deals twice, both deals refunded.
    void StartNewDeal();
    // One deal at newDealPrice; nothing when the balance is below it.
    void CreatNewDeal();
    // The zero-based coin values of one deal (v stands for "Coin" + (v + 1)): one group per
    // open stack but one, at least one, none of them unlockedCoin itself. No open stack gives
    // nothing and sets isShuffle.
    std::vector<int> NewCoinProbability();
    // The fixed first board the tutorial teaches on.
    void SetTutoDeal();
    // The stacks of the taught move: its run is picked up from the first and dropped on the
    // second, which then holds ten equal coins.
    static constexpr size_t tutoPickStack = 0;
    static constexpr size_t tutoDropStack = 2;
    // Whether the board still lets the taught moves finish the tutorial from the step named
    // `step` on (true for steps that do not depend on the board, and while the board restores).
    bool TutorialStepReachable(const std::string& step) const;
    // Whether the step named `step` is done on the taught board (pick-up, drop or merge).
    bool IsTaughtBoardStep(const std::string& step) const;
    // Lays the taught board again over whatever the board holds now, with nothing selected.
    void RelayTutoDeal();
    void AddStackForMerge(StackMain* stack);

    // The level's template for a number, the last match; null when the catalogue lacks it. A
    // numbered template past the highest discovered coin counts as a discovery: unlockedCoin
    // rises by one, however far past it lies, and the discovery flies from spawnPoint.
    Coin* GetCoin(CoinNo coinNo, engine::GameObject* spawnPoint, StackMain* stack);
    // The same by member name, as a restore reads it; its discovery flies from nowhere.
    Coin* GetCoin(const std::string& coinName);
    // The same look-up by member name, with no discovery.
    Coin* GetCoinOnly(const std::string& coinName) const;
    CoinNo GetNextCoin(CoinNo coinNo) const;
    int GetCoinIndex(const std::string& coinName) const;
    int FindUnlockCoinAt() const;
    CoinNo GetRandAvailCoin() const;
    // Records `number` as the highest discovered coin, tells the goals and offers stacks.
    void FoundNewCoin(int number, engine::GameObject* spawnPoint, StackMain* stack);
    // Offers the stacks that unlockedCoin opens.
    void CheckForNewStack();
    // The coin burst and "+N" popup on the overlay, over the screen point of worldPoint.
    void spawnPosCoinAnim(engine::Vector3 worldPoint);
    void SetShuffleBtn(bool on);

    // The fixed coin-pack table of the shop, keyed by pack index 1 .. 7.
    static const std::map<int, ProductData>& ProductDataDicts();

  private:
    void CheckDealPrice();
    void UpdateBoardButtons();
};
