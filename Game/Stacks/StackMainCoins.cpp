/*
 * Keeps a stack's coin objects in step with stackedCoins, whose back is the top coin and whose
 * index i sits at slot i + 1. AddCoin and AddCoinAt go through SpawnCoin, push the coin, let
 * CheckForMerge settle the status and then write the slots with SaveCoins. Taking a coin away pops
 * it, places the rest again, turns uncovered mystery coins and saves. A full stack of equal coins
 * is handed to the GameManager; MergeCoins collapses it and deals the next coin through AddCoin.
 * haveGrayCoin tells CheckAllCoins that a reveal is still due.
 */
#include "Game/Stacks/StackMain.h"

#include <algorithm>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Tween/Tween.h"
#include "Engine/UI/ParticleEffect.h"
#include "Game/AdStack/AdsMain.h"
#include "Game/Board/CoinCatalog.h"
#include "Game/Board/CoinEffect.h"
#include "Game/Board/GameManager.h"
#include "Shell/Feedback/AudioManager.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/SceneRefs.h"
#include "Shell/Screens/UiManager.h"
#include "Util/StoredKeys.h"

// The coins of a stack: adding, removing, mystery coins, the merge and the level-end clearing.

using engine::GameObject;
using engine::Settings;
using engine::Vector3;

namespace {
// Serves three uses: the free slots AddGrayCoin asks for, the coins it deals, and the most coins
// RevealGrayCoins turns. The mark goes on the middle coin, k == 1, which SetSaveCoins restores as
// the second mystery coin read, so a change here touches that count too.
constexpr int kGrayCoins = 3;
}  // namespace

// ---- Adding and removing coins ----

Coin* StackMain::SpawnCoin(CoinNo coinNo, Vector3 position, Vector3 euler) {
    GameManager* manager = Manager();
    // A full stack or a missing template gives null, so callers test the result before they push
    // it. A non-null result also means Manager() was there, which AddCoin and AddCoinAt rely on
    // when they read moveSpeed unchecked.
    if (stackedCoinsTotal() >= Capacity()) {
        engine::Log::Warning(gameObject()->name + ": full, " + CoinNoName(coinNo) + " not added");
        return nullptr;
    }
    Coin* source = manager ? manager->GetCoin(coinNo, SlotAt(1), this) : nullptr;
    if (!source) {
        engine::Log::Warning(gameObject()->name + ": no template for " + CoinNoName(coinNo));
        return nullptr;
    }
    GameObject* copy = engine::Instantiate(*source->gameObject(), transform());
    copy->transform().SetPosition(position);
    copy->transform().SetEulerAngles(euler);
    copy->SetActive(true);
    return copy->GetComponent<Coin>();
}

void StackMain::AddCoin(CoinNo coinNo, bool meshOn, float meshTime, const PosRot& spawnPosRot) {
    Coin* coin = SpawnCoin(coinNo, GetCoinPos(), GetCoinRos());
    if (!coin)
        return;
    coin->meshTime = meshTime;
    coin->meshOn = meshOn;
    if (!meshOn) {
        const GameManager* manager = Manager();
        // A hidden coin waits for its flying effect: with moveSpeed 0.4 and meshTime 0.1 it gets
        // 0.4 * 1.5 + 0.1 = 0.7, replacing the plain value set above.
        coin->meshTime = manager->moveSpeed * 1.5f + meshTime;
        coin->SetMeshVisible(false);
        CoinEffect::SpawnCoinsEffect(coinNo, meshTime, spawnPosRot, coin);
    }
    // The push comes before the two calls because both read stackedCoins; saved earlier, the new
    // coin would be missing from its slot.
    stackedCoins.push_back(coin);
    CheckForMerge();
    SaveCoins();
}

void StackMain::AddCoinAt(CoinNo coinNo, bool meshOn, float meshTime, Vector3 spawnPos,
                          int coinAt) {
    Coin* coin = SpawnCoin(coinNo, GetCoinPos(coinAt), GetCoinRos());
    if (!coin)
        return;
    // coinAt only names and places the object. Its index in the list comes from the push below,
    // and CheckAllCoins later places coins by that index.
    coin->gameObject()->name = std::to_string(coinAt);
    coin->meshTime = meshTime + 0.01f;
    coin->meshOn = meshOn;
    if (!meshOn) {
        const GameManager* manager = Manager();
        coin->meshTime = manager->moveSpeed * 0.25f + meshTime;
        coin->SetMeshVisible(false);
        CoinEffect::SpawnCoinsEffectAt(coinNo, meshTime, spawnPos, coinAt, coin, this);
    }
    stackedCoins.push_back(coin);
    CheckForMerge();
    SaveCoins();
}

// Restores one stored coin for SetSaveCoins and neither saves nor checks for a merge. SaveCoins
// writes the whole capacity, so saving after the first coin would overwrite the slots not yet read
// with the empty mark.
void StackMain::AddStartCoin(const std::string& coinName, bool isqueOn) {
    GameManager* manager = Manager();
    Coin* source = manager ? manager->GetCoin(coinName) : nullptr;
    if (!source) {
        // Only possible when the app stopped between a level change and the board reset: the
        // stored number belongs to another level's window.
        engine::Log::Warning(gameObject()->name + ": stored " + coinName +
                             " is not in this level's coins; skipped");
        return;
    }
    if (stackedCoinsTotal() >= Capacity())
        return;
    GameObject* copy = engine::Instantiate(*source->gameObject(), transform());
    copy->transform().SetPosition(GetCoinPos());
    copy->transform().SetEulerAngles(GetCoinRos());
    copy->SetActive(true);
    Coin* coin = copy->GetComponent<Coin>();
    if (!coin)
        return;
    coin->meshOn = true;
    coin->ShowQueMark(isqueOn);
    stackedCoins.push_back(coin);
}

void StackMain::AddGrayCoin() {
    if (haveGrayCoin)
        return;
    if (FindNoOfEmptyCoin() < kGrayCoins)
        return;
    GameManager* manager = Manager();
    if (!manager)
        return;
    // Set before dealing, and corrected if a template is missing: at k = 0 nothing was dealt and a
    // later call may try again, while from k = 1 on the coins already on the stack still need
    // their reveal.
    haveGrayCoin = true;
    for (int k = 0; k < kGrayCoins; ++k) {
        Coin* source = manager->GetCoin(CoinNo::GrayCoin, SlotAt(1), nullptr);
        if (!source) {
            engine::Log::Warning(gameObject()->name + ": the level has no mystery coin");
            haveGrayCoin = k > 0;
            return;
        }
        GameObject* copy = engine::Instantiate(*source->gameObject(), transform());
        copy->transform().SetPosition(GetCoinPos());
        copy->transform().SetEulerAngles(GetCoinRos());
        copy->SetActive(true);
        Coin* coin = copy->GetComponent<Coin>();
        coin->meshOn = true;
        coin->ShowQueMark(k == 1);
        stackedCoins.push_back(coin);
        SaveCoins();
    }
}

void StackMain::RemoveCoinLast() {
    if (stackedCoins.empty())
        return;
    // The entry is popped even when its coin object is already gone, so loops that run until the
    // list is empty do end. Saving is left to the callers.
    if (Coin* top = stackedCoins.back().get())
        engine::Destroy(top->gameObject());
    stackedCoins.pop_back();
}

void StackMain::RemoveAllCoins() {
    haveGrayCoin = false;
    while (!stackedCoins.empty())
        RemoveCoinLast();
    selectedCoins.clear();
    // Only the in-play states fall back to Open; a stack that is locked, for sale or an ad stack
    // keeps its state when emptied.
    if (stackStatus == StackStatus::Open || stackStatus == StackStatus::Merge ||
        stackStatus == StackStatus::Full)
        stackStatus = StackStatus::Open;
    SaveCoins();
}

void StackMain::MoveFromThisStack() {
    RemoveCoinLast();
    // Runs after the pop, so that the coin now on top decides whether mystery coins turn and the
    // saved slots no longer hold the moved one.
    CheckAllCoins();
    if (stackedCoinsTotal() < Capacity())
        stackStatus = StackStatus::Open;
}

void StackMain::CheckAllCoins() {
    for (size_t i = 0; i < stackedCoins.size(); ++i)
        if (stackedCoins[i])
            stackedCoins[i]->transform()->SetPosition(GetCoinPos(static_cast<int>(i) + 1));
    // The reveal precedes the save, so the slots store the coins the mystery coins turned into.
    if (haveGrayCoin)
        RevealGrayCoins();
    SaveCoins();
}

void StackMain::RevealGrayCoins() {
    // Another coin on top still covers the mystery coins. With A, Gray, Gray, Gray, B nothing
    // turns until B leaves; then indices 3, 2 and 1 all turn into the one coin drawn below, and A
    // stays.
    if (FindLastStackedCoin() != CoinNo::GrayCoin)
        return;
    GameManager* manager = Manager();
    if (!manager)
        return;
    const int unlockedAt = CoinCatalog::FindUnlockCoinAt(manager->allCoins, manager->unlockedCoin);
    const CoinNo revealed = CoinCatalog::GetRandomAvailableCoin(manager->allCoins, unlockedAt);
    // Only mystery coins turn; a coin of its own below them stays what it is.
    for (int i = stackedCoinsTotal() - 1, turned = 0; i >= 0 && turned < kGrayCoins;
         --i, ++turned) {
        Coin* coin = stackedCoins[i].get();
        if (!coin || coin->coinNo != CoinNo::GrayCoin)
            break;
        coin->SetGrayCoinTo(revealed);
    }
    haveGrayCoin = false;
}

void StackMain::CheckForMerge() {
    const int count = stackedCoinsTotal();
    // Below capacity the status is left alone; MoveFromThisStack and RemoveAllCoins are what take
    // a stack out of Full. An empty reference among the coins counts as unequal, so such a stack
    // becomes Full and not Merge.
    if (count < Capacity())
        return;
    const CoinNo top = FindLastStackedCoin();
    const bool allEqual =
        std::all_of(stackedCoins.begin(), stackedCoins.end(),
                    [top](const auto& coin) { return coin && coin->coinNo == top; });
    if (!allEqual) {
        stackStatus = StackStatus::Full;
        return;
    }
    stackStatus = StackStatus::Merge;
    if (GameManager* manager = Manager())
        manager->AddStackForMerge(this);
}

// ---- Merge, level end and ad coins ----

void StackMain::MergeCoins() {
    StartRoutine(MergingCoins());
}

engine::Routine StackMain::MergingCoins() {
    // A level change while the coins collapse must not put old-level coins on the new board.
    const int level = Settings::GetInt(std::string(StoredKeys::Level), 0);
    co_await engine::EndOfFrame{};
    GameManager* manager = Manager();
    if (!manager || stackedCoins.empty()) {
        // Without this the stack would stay in Merge, where taps do nothing.
        stackStatus = StackStatus::Open;
        co_return;
    }
    // The kind is remembered now because the list is emptied before GetNextCoin needs it.
    const CoinNo merged = FindLastStackedCoin();
    const Vector3 bottom = GetCoinPos(1);
    for (auto& held : stackedCoins) {
        if (!held)
            continue;
        // The callback outlives the list entry, so it holds its own Ref and tests it, as the
        // object may be gone by then. The tween's completion is what destroys the coin.
        engine::Ref<GameObject> coin = held->gameObject();
        engine::Tweens::Move(coin->transform(), bottom, manager->mergeSpeed).OnComplete([coin] {
            if (!coin)
                return;
            engine::Tweens::Kill(coin.get());
            engine::Destroy(coin.get());
            if (AudioManager::Instance)
                AudioManager::Instance->MakeVibrate(VibrationType::Light, 45);
        });
    }
    // Emptied while the coins still move, so the AddCoin calls below find free slots.
    stackedCoins.clear();
    if (AudioManager::Instance)
        AudioManager::Instance->MakeVibrate(VibrationType::Low, 45);
    co_await engine::WaitForSeconds{manager->mergeSpeed};
    PlayBurstAtSlot1();
    co_await engine::EndOfFrame{};
    // Fetched again because the manager may have gone while the routine was suspended.
    manager = Manager();
    if (!manager)
        co_return;
    manager->spawnPosCoinAnim(GetCoinPos(2));
    if (Settings::GetInt(std::string(StoredKeys::Level), 0) == level) {
        const CoinNo next = manager->GetNextCoin(merged);
        for (int i = 0; i < manager->coinAfterMerge; ++i)
            AddCoin(next, true, 0, manager->spawnPosRot);
    }
    stackStatus = StackStatus::Open;
}

void StackMain::PlayBurstAtSlot1() {
    GameManager* manager = Manager();
    if (!manager || !manager->partMerge)
        return;
    GameObject* burst = engine::Instantiate(*manager->partMerge->gameObject(), transform());
    burst->transform().SetPosition(GetCoinPos(2));
    burst->SetActive(true);
    if (auto* effect = burst->GetComponent<engine::ParticleEffect>())
        effect->Play();
}

void StackMain::NextLevelAnim() {
    if (stackedCoins.empty())
        return;
    GameManager* manager = Manager();
    for (size_t i = 0; i < stackedCoins.size(); ++i) {
        Coin* coin = stackedCoins[i].get();
        if (!coin)
            continue;
        // Higher coins pulse more slowly: index 0 takes 0.2 per swing, index 4 takes 0.2 + 0.05 *
        // 4 = 0.4. The loop has no end of its own; the delayed Destroy ends it.
        engine::Tweens::Scale(*coin->transform(), 1.2f, 0.2f + 0.05f * static_cast<float>(i))
            .SetLoops(-1, engine::LoopType::Yoyo);
        engine::Destroy(coin->gameObject(), 2);
    }
    stackedCoins.clear();
    Extensions::ScoreAdder(manager ? manager->mergeReward : 15, 4, false, 0);
    LowVibrate();
    // The delay equals that of the Destroy calls above, so the burst comes as the coins vanish.
    Extensions::Wait(this, 2, [this] {
        PlayBurstAtSlot1();
        if (GameManager* gm = Manager())
            gm->spawnPosCoinAnim(GetCoinPos(2));
    });
}

void StackMain::CreatAdsCoins() {
    AdsMain* ads = SceneRef(&UiManager::adsMain);
    if (!ads)
        return;
    // Slots count from 1, so the size is also the last slot: with 10 places the ad coins get slots
    // 10, 9 and 8.
    const int length = static_cast<int>(coinPlaces.size());
    ads->CreatAdCoins(GetCoinPos(length), GetCoinPos(length - 1), GetCoinPos(length - 2));
}
