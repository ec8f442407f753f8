#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/UI/Graphic.h"
#include "Game/Stacks/Coin.h"
#include "Game/Stacks/CoinNo.h"
#include "Game/Stacks/StackStatus.h"

class GameManager;

// A world position and Euler angles, as flights start from.
using PosRot = std::pair<engine::Vector3, engine::Vector3>;

// One stack of the board. Its object name prefixes every stored key of the stack.
class StackMain : public engine::Component {
    ENGINE_COMPONENT(StackMain)
  public:
    int unlockPrice = 100;
    engine::Ref<engine::Text> unlockPriceTxt;
    engine::Ref<engine::Text> unlockPriceBroTxt;
    StackStatus stackStatus = StackStatus::Lock;
    engine::Ref<engine::GameObject> lockPlan;
    engine::Ref<engine::GameObject> openPlanStack;
    engine::Ref<engine::GameObject> readytoOpenplan;
    engine::Ref<engine::GameObject> readytoOpenBroplan;
    engine::Ref<engine::GameObject> adsplan;
    engine::Ref<engine::GameObject> adsTextplan;
    engine::Ref<engine::Text> adsRentTxt;
    engine::Ref<engine::GameObject> glow;
    // The object that holds both price labels; shown only while the stack is for sale.
    engine::Ref<engine::GameObject> priceLabels;
    std::vector<engine::Ref<engine::GameObject>> coinPlaces;
    std::vector<engine::Ref<Coin>> stackedCoins;
    std::vector<engine::Ref<Coin>> selectedCoins;
    std::string tutorialName;
    bool haveGrayCoin = false;
    engine::Material baseNorMat;
    engine::Material baseRentMat;
    engine::Material sideNorMat;
    engine::Material sideRentMat;
    std::vector<engine::Ref<engine::MeshRenderer>> sides;
    engine::Ref<engine::MeshRenderer> _base;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTap() override;

    // Queries.
    int stackedCoinsTotal() const;
    int FindNoOfEmptyCoin() const;
    CoinNo FindLastStackedCoin() const;
    CoinNo GetLastCoinNo() const;
    bool CanMoveThisStack() const;
    engine::Vector3 GetCoinPos() const;
    engine::Vector3 GetCoinRos() const;
    engine::Vector3 GetCoinPos(int no) const;
    engine::Vector3 GetLastCoinPos() const;
    PosRot GetLastCoinPosRot() const;
    int FindCoinsToMove() const;
    // Whether the top count coins are all of this number (a held run still in place).
    bool HoldsRun(CoinNo coinNo, int count) const;
    // The slot object i, or nullptr when the stack has no such slot.
    engine::GameObject* SlotAt(int index) const;

    // Coins.
    void AddCoin(CoinNo coinNo, bool meshOn, float meshTime, const PosRot& spawnPosRot);
    void AddCoinAt(CoinNo coinNo, bool meshOn, float meshTime, engine::Vector3 spawnPos,
                   int coinAt);
    void AddStartCoin(const std::string& coinName, bool isqueOn);
    void AddGrayCoin();
    void RemoveCoinLast();
    void RemoveAllCoins();
    void MoveFromThisStack();
    void CheckAllCoins();
    void CheckForMerge();

    // Selection and moves.
    void SelectSameCoins();
    void DeselectCoins();
    void MoveToThisStack();
    void ClickedThings();
    void ClickOnStack();

    // States and looks.
    void UnlockStack();
    void SetLocked();
    void SetReadyToOpen();
    void SetUnlocked();
    void SetAsAds();
    void SetAsRented();
    void ChangeMaterial(bool ads);
    void UpdateUi();
    void ResetForLevel(bool isLocked);

    // Persistence.
    void SaveCoins();
    void SetSaveCoins();
    void SetStartThings();
    // The stored coins and lock state have been read back (at once or just after the start).
    bool IsSetUp() const { return setUp_; }
    std::string UnlockKey() const;
    std::string SlotKey(int slot) const;

    // Merge routine (started by the merge button through MergeService).
    void MergeCoins();
    // Level end: clears the stack with a pulse, a reward and a burst.
    void NextLevelAnim();
    // Places an ad-coin token above the top slots.
    void CreatAdsCoins();

  private:
    GameManager* Manager() const;
    int Capacity() const;
    engine::Routine MergingCoins();
    void RevealGrayCoins();
    void PlayBurstAtSlot1();
    void ShowOnly(engine::GameObject* shown, engine::GameObject* alsoShown = nullptr);
    void LowVibrate() const;
    void Raise(Coin& coin, float height);
    Coin* SpawnCoin(CoinNo coinNo, engine::Vector3 position, engine::Vector3 euler);
    bool setUp_ = false;
};
