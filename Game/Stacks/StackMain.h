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
    // Coins it costs to open from ReadyToOpen, shown on both labels (the affordable and the
    // unaffordable look).
    int unlockPrice = 100;
    engine::Ref<engine::Text> unlockPriceTxt;
    engine::Ref<engine::Text> unlockPriceBroTxt;
    // The scene's value is the starting state; a stack stored as unlocked starts Open instead.
    StackStatus stackStatus = StackStatus::Lock;
    // One visual per look: locked, open, buyable, buyable but unaffordable, rentable, and the
    // rent countdown of a rented stack with its seconds text (written by the ads controller).
    engine::Ref<engine::GameObject> lockPlan;
    engine::Ref<engine::GameObject> openPlanStack;
    engine::Ref<engine::GameObject> readytoOpenplan;
    engine::Ref<engine::GameObject> readytoOpenBroplan;
    engine::Ref<engine::GameObject> adsplan;
    engine::Ref<engine::GameObject> adsTextplan;
    engine::Ref<engine::Text> adsRentTxt;
    // Shown exactly while the stack waits in Merge; optional.
    engine::Ref<engine::GameObject> glow;
    // The object that holds both price labels; shown only while the stack is for sale.
    engine::Ref<engine::GameObject> priceLabels;
    // Slot i (0 at the bottom) is where the i-th coin sits; slot 1 is where effects start.
    std::vector<engine::Ref<engine::GameObject>> coinPlaces;
    // Bottom first, the last is the top; at most the board's maxCoininStack.
    std::vector<engine::Ref<Coin>> stackedCoins;
    // The picked-up run, top first; empty unless this is the selected stack.
    std::vector<engine::Ref<Coin>> selectedCoins;
    // The tutorial step a tap on this stack reports; empty for none.
    std::string tutorialName;
    // The stack holds the three mystery coins, still unrevealed.
    bool haveGrayCoin = false;
    // Normal and rented looks of the base and of the side walls.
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
    // Free slots left.
    int FindNoOfEmptyCoin() const;
    // The top coin's number; the stack must not be empty.
    CoinNo FindLastStackedCoin() const;
    CoinNo GetLastCoinNo() const;
    // Empty and Open: a place the rented stack's coins can go.
    bool CanMoveThisStack() const;
    // Position and angles of the next free slot (the top slot once the stack is full).
    engine::Vector3 GetCoinPos() const;
    engine::Vector3 GetCoinRos() const;
    // Position of slot no - 1 (no counts from 1); of slot 0 for a slot the stack lacks.
    engine::Vector3 GetCoinPos(int no) const;
    engine::Vector3 GetLastCoinPos() const;
    // World position and local Euler angles of the top coin.
    PosRot GetLastCoinPosRot() const;
    // How many coins of the selected run fit here.
    int FindCoinsToMove() const;
    // Whether the top count coins are all of this number (a held run still in place).
    bool HoldsRun(CoinNo coinNo, int count) const;
    // The slot object i, or nullptr when the stack has no such slot.
    engine::GameObject* SlotAt(int index) const;

    // Coins. AddCoin puts a coin on the next free slot, AddCoinAt on slot coinAt - 1; with
    // meshOn false a flying copy brings its look from spawnPosRot or spawnPos, and meshTime is
    // the delay the caller gives the flight. Each checks for a merge and saves the slots.
    void AddCoin(CoinNo coinNo, bool meshOn, float meshTime, const PosRot& spawnPosRot);
    void AddCoinAt(CoinNo coinNo, bool meshOn, float meshTime, engine::Vector3 spawnPos,
                   int coinAt);
    // A restored coin, visible at once, with its question mark when isqueOn; no save and no
    // merge check per coin.
    void AddStartCoin(const std::string& coinName, bool isqueOn);
    // The three mystery coins, once per stack until they are revealed.
    void AddGrayCoin();
    void RemoveCoinLast();
    void RemoveAllCoins();
    // Gives up the top coin during a move; below capacity the stack is Open again (how a Full
    // stack reopens).
    void MoveFromThisStack();
    // Snaps each coin to its slot, reveals mystery coins that reached the top, and saves.
    void CheckAllCoins();
    // At capacity: Merge (queued on the board) when all coins are equal, Full otherwise.
    void CheckForMerge();

    // Selection and moves. MoveToThisStack runs on the destination; the part of the run that
    // does not fit stays in the source.
    void SelectSameCoins();
    void DeselectCoins();
    void MoveToThisStack();
    // A tap, by state; a stack with a tutorialName reports it afterwards in every state.
    void ClickedThings();
    void ClickOnStack();

    // States and looks. UnlockStack buys the stack when the balance covers unlockPrice;
    // SetLocked leaves the state to its caller.
    void UnlockStack();
    void SetLocked();
    void SetReadyToOpen();
    void SetUnlocked();
    void SetAsAds();
    void SetAsRented();
    // The rented look when ads, the normal one otherwise.
    void ChangeMaterial(bool ads);
    void UpdateUi();
    // Empties the stack and locks or opens it for a new level, storing the unlock key.
    void ResetForLevel(bool isLocked);

    // Persistence. SaveCoins writes every slot key (the member name, "NoCoin" for an empty
    // slot); SetSaveCoins reads them back, skipping "NoCoin" wherever it stands; SetStartThings
    // restores the lock state, then the coins of a stack that starts open.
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
