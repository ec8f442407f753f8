#include "Game/Stacks/StackMain.h"

#include <algorithm>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Tween/Tween.h"
#include "Engine/UI/Animator.h"
#include "Game/AdStack/AdsMain.h"
#include "Game/Board/CoinCatalog.h"
#include "Game/Board/CoinEffect.h"
#include "Game/Board/GameManager.h"
#include "Shell/Feedback/AudioManager.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/UiManager.h"
#include "Shell/Tutorial/TutorialMain.h"

using engine::GameObject;
using engine::Settings;
using engine::Vector3;

namespace {
constexpr const char* kFirstGameKey = "FirstGame";
constexpr const char* kNoCoin = "NoCoin";
constexpr const char* kGrayCoin = "GrayCoin";
constexpr int kGrayCoins = 3;
}  // namespace

GameManager* StackMain::Manager() const {
    return UiManager::Instance ? UiManager::Instance->gameManager.get() : nullptr;
}

int StackMain::Capacity() const {
    const GameManager* manager = Manager();
    return manager ? manager->maxCoininStack : 10;
}

void StackMain::LowVibrate() const {
    if (AudioManager::IsVibrateOn() && AudioManager::Instance)
        AudioManager::Instance->LowVibrate();
}

void StackMain::Awake() {
    stackedCoins.clear();
    selectedCoins.clear();
}

void StackMain::Start() {
    // Restoring copies templates from the level catalogue; on later starts it waits a moment so
    // the level set-up has built that catalogue first.
    if (Settings::GetInt(kFirstGameKey, 0) == 0) {
        SetStartThings();
        return;
    }
    Extensions::Wait(this, 0.05f, [this] { SetStartThings(); });
}

void StackMain::Update() {
    if (glow) {
        const bool merging = stackStatus == StackStatus::Merge;
        if (glow->activeSelf() != merging)
            glow->SetActive(merging);
    }
    if (stackStatus != StackStatus::ReadyToOpen)
        return;
    const bool affordable = UiManager::TotalCoins() >= unlockPrice;
    if (readytoOpenBroplan)
        readytoOpenBroplan->SetActive(!affordable);
    if (readytoOpenplan)
        readytoOpenplan->SetActive(affordable);
}

void StackMain::OnTap() {
    if (!UiManager::IsPlaying() || !UiManager::Instance || UiManager::Instance->gamePause)
        return;
    ClickedThings();
}

// ---- Queries ----

int StackMain::stackedCoinsTotal() const {
    return static_cast<int>(stackedCoins.size());
}

int StackMain::FindNoOfEmptyCoin() const {
    return Capacity() - stackedCoinsTotal();
}

CoinNo StackMain::FindLastStackedCoin() const {
    if (stackedCoins.empty() || !stackedCoins.back())
        return CoinNo::NoCoin;
    return stackedCoins.back()->coinNo;
}

CoinNo StackMain::GetLastCoinNo() const {
    return FindLastStackedCoin();
}

bool StackMain::CanMoveThisStack() const {
    return stackedCoins.empty() && stackStatus == StackStatus::Open;
}

GameObject* StackMain::SlotAt(int index) const {
    if (index < 0 || index >= static_cast<int>(coinPlaces.size()))
        return nullptr;
    return coinPlaces[index].get();
}

Vector3 StackMain::GetCoinPos() const {
    const GameObject* slot = SlotAt(stackedCoinsTotal());
    if (!slot)
        slot = SlotAt(static_cast<int>(coinPlaces.size()) - 1);
    return slot ? slot->transform().position() : transform()->position();
}

Vector3 StackMain::GetCoinRos() const {
    const GameObject* slot = SlotAt(stackedCoinsTotal());
    if (!slot)
        slot = SlotAt(static_cast<int>(coinPlaces.size()) - 1);
    return slot ? slot->transform().eulerAngles() : transform()->eulerAngles();
}

Vector3 StackMain::GetCoinPos(int no) const {
    const GameObject* slot = SlotAt(no - 1);
    if (!slot)
        slot = SlotAt(0);
    return slot ? slot->transform().position() : transform()->position();
}

Vector3 StackMain::GetLastCoinPos() const {
    if (stackedCoins.empty() || !stackedCoins.back())
        return GetCoinPos(1);
    return stackedCoins.back()->transform()->position();
}

PosRot StackMain::GetLastCoinPosRot() const {
    if (stackedCoins.empty() || !stackedCoins.back())
        return {GetCoinPos(1), GetCoinRos()};
    const engine::Transform* top = stackedCoins.back()->transform();
    return {top->position(), top->localEulerAngles()};
}

int StackMain::FindCoinsToMove() const {
    const GameManager* manager = Manager();
    const int run = manager ? manager->selectedCoinNumber : 0;
    return std::max(0, std::min(FindNoOfEmptyCoin(), run));
}

// ---- Adding and removing coins ----

Coin* StackMain::SpawnCoin(CoinNo coinNo, Vector3 position, Vector3 euler) {
    GameManager* manager = Manager();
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
        coin->meshTime = manager->moveSpeed * 1.5f + meshTime;
        coin->SetMeshVisible(false);
        CoinEffect::SpawnCoinsEffect(coinNo, meshTime, spawnPosRot, coin);
    }
    stackedCoins.push_back(coin);
    CheckForMerge();
    SaveCoins();
}

void StackMain::AddCoinAt(CoinNo coinNo, bool meshOn, float meshTime, Vector3 spawnPos,
                          int coinAt) {
    Coin* coin = SpawnCoin(coinNo, GetCoinPos(coinAt), GetCoinRos());
    if (!coin)
        return;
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
    if (Coin* top = stackedCoins.back().get())
        engine::Destroy(top->gameObject());
    stackedCoins.pop_back();
}

void StackMain::RemoveAllCoins() {
    haveGrayCoin = false;
    while (!stackedCoins.empty())
        RemoveCoinLast();
    selectedCoins.clear();
    if (stackStatus == StackStatus::Open || stackStatus == StackStatus::Merge ||
        stackStatus == StackStatus::Full)
        stackStatus = StackStatus::Open;
    SaveCoins();
}

void StackMain::MoveFromThisStack() {
    RemoveCoinLast();
    CheckAllCoins();
    if (stackedCoinsTotal() < Capacity())
        stackStatus = StackStatus::Open;
}

void StackMain::CheckAllCoins() {
    for (size_t i = 0; i < stackedCoins.size(); ++i)
        if (stackedCoins[i])
            stackedCoins[i]->transform()->SetPosition(GetCoinPos(static_cast<int>(i) + 1));
    if (haveGrayCoin)
        RevealGrayCoins();
    SaveCoins();
}

void StackMain::RevealGrayCoins() {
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

// ---- Selection and moves ----

void StackMain::Raise(Coin& coin, float height) {
    coin.transform()->Translate(Vector3::Up() * height);
}

void StackMain::SelectSameCoins() {
    GameManager* manager = Manager();
    if (!manager || stackedCoins.empty())
        return;
    const CoinNo top = FindLastStackedCoin();
    selectedCoins.clear();
    for (auto it = stackedCoins.rbegin(); it != stackedCoins.rend(); ++it) {
        if (!*it || (*it)->coinNo != top)
            break;
        selectedCoins.push_back(*it);
    }
    for (auto& coin : selectedCoins)
        Raise(*coin, manager->selectedCoinY);
    manager->selectedStack = this;
    manager->isSelected = true;
    manager->selectedCoinNo = top;
    manager->selectedCoinNumber = static_cast<int>(selectedCoins.size());
}

void StackMain::DeselectCoins() {
    if (GameManager* manager = Manager()) {
        manager->selectedStack = nullptr;
        manager->isSelected = false;
        manager->selectedCoinNumber = 0;
    }
    CheckAllCoins();
    selectedCoins.clear();
}

void StackMain::MoveToThisStack() {
    GameManager* manager = Manager();
    StackMain* source = manager ? manager->selectedStack.get() : nullptr;
    if (!source)
        return;
    int a = FindCoinsToMove();
    const int m = stackedCoinsTotal();
    const int s = source->stackedCoinsTotal() - manager->selectedCoinNumber;
    const CoinNo coinNo = manager->selectedCoinNo;
    for (int b = 0; a > 0; --a, ++b) {
        const GameObject* from = source->SlotAt(s + a - 1);
        const Vector3 spawnPos = from ? from->transform().position() : source->GetLastCoinPos();
        AddCoinAt(coinNo, false, manager->moveSpeed + manager->spawnSpeed * b, spawnPos, m + a);
        source->MoveFromThisStack();
    }
    source->DeselectCoins();
    manager->selectedStack = nullptr;
    manager->isSelected = false;
    CheckAllCoins();
    LowVibrate();
}

void StackMain::ClickedThings() {
    switch (stackStatus) {
        case StackStatus::ReadyToOpen:
            UnlockStack();
            break;
        case StackStatus::Open:
        case StackStatus::Full:
            ClickOnStack();
            break;
        case StackStatus::Ads:
            if (AdsMain* ads = UiManager::Instance ? UiManager::Instance->adsMain.get() : nullptr) {
                ads->adsStack = this;
                ads->StartAd(1);
            }
            break;
        case StackStatus::Lock:
        case StackStatus::Merge:
            break;
    }
    if (tutorialName.empty())
        return;
    if (TutorialMain* tutorial =
            UiManager::Instance ? UiManager::Instance->tutorialMain.get() : nullptr)
        tutorial->TutoTaskComplete(tutorialName, 0, true);
}

void StackMain::ClickOnStack() {
    GameManager* manager = Manager();
    if (!manager)
        return;
    StackMain* selected = manager->isSelected ? manager->selectedStack.get() : nullptr;
    if (manager->isSelected && !selected) {
        // The selected stack is gone (a level change): nothing is held any more.
        manager->isSelected = false;
        manager->selectedCoinNumber = 0;
    }
    const bool empty = stackedCoins.empty();
    if (!empty && !selected) {
        // Mystery coins that ended up on top without being revealed show their number first.
        if (haveGrayCoin && FindLastStackedCoin() == CoinNo::GrayCoin)
            CheckAllCoins();
        SelectSameCoins();
        return;
    }
    if (!selected)
        return;
    if (!empty && (FindLastStackedCoin() != manager->selectedCoinNo || selected == this)) {
        selected->DeselectCoins();
        LowVibrate();
        return;
    }
    MoveToThisStack();
}

// ---- States and looks ----

void StackMain::UnlockStack() {
    if (UiManager::TotalCoins() < unlockPrice)
        return;
    Extensions::ScoreRemover(unlockPrice);
    SetUnlocked();
    Settings::SetInt(UnlockKey(), 1);
    LowVibrate();
}

void StackMain::ShowOnly(GameObject* shown, GameObject* alsoShown) {
    for (GameObject* plan : {lockPlan.get(), openPlanStack.get(), readytoOpenplan.get(),
                             readytoOpenBroplan.get(), adsplan.get(), adsTextplan.get()}) {
        if (plan)
            plan->SetActive(plan == shown || plan == alsoShown);
    }
}

void StackMain::SetLocked() {
    ShowOnly(lockPlan.get());
    if (priceLabels)
        priceLabels->SetActive(false);
    ChangeMaterial(false);
}

void StackMain::SetReadyToOpen() {
    stackStatus = StackStatus::ReadyToOpen;
    ShowOnly(readytoOpenplan.get());
    if (priceLabels)
        priceLabels->SetActive(true);
    UpdateUi();
    ChangeMaterial(false);
}

void StackMain::SetUnlocked() {
    stackStatus = StackStatus::Open;
    ShowOnly(openPlanStack.get());
    ChangeMaterial(false);
}

void StackMain::SetAsAds() {
    stackStatus = StackStatus::Ads;
    ShowOnly(adsplan.get());
    ChangeMaterial(false);
}

void StackMain::SetAsRented() {
    stackStatus = StackStatus::Open;
    ShowOnly(openPlanStack.get(), adsTextplan.get());
    ChangeMaterial(true);
}

void StackMain::ChangeMaterial(bool ads) {
    for (auto& side : sides)
        if (side)
            side->material = ads ? sideRentMat : sideNorMat;
    if (_base)
        _base->material = ads ? baseRentMat : baseNorMat;
}

void StackMain::UpdateUi() {
    const std::string price = std::to_string(unlockPrice);
    if (unlockPriceTxt)
        unlockPriceTxt->text = price;
    if (unlockPriceBroTxt)
        unlockPriceBroTxt->text = price;
}

void StackMain::ResetForLevel(bool isLocked) {
    RemoveAllCoins();
    if (isLocked) {
        stackStatus = StackStatus::Lock;
        SetLocked();
        Settings::SetInt(UnlockKey(), 0);
        return;
    }
    SetUnlocked();
    Settings::SetInt(UnlockKey(), 1);
}

// ---- Persistence ----

std::string StackMain::UnlockKey() const {
    return gameObject()->name + "Unlocked";
}

std::string StackMain::SlotKey(int slot) const {
    return gameObject()->name + "Coin" + std::to_string(slot);
}

void StackMain::SaveCoins() {
    for (int i = 0; i < Capacity(); ++i) {
        const bool held = i < stackedCoinsTotal() && stackedCoins[i];
        Settings::SetString(SlotKey(i), held ? CoinNoName(stackedCoins[i]->coinNo) : kNoCoin);
    }
}

void StackMain::SetSaveCoins() {
    int grayRead = 0;
    for (int i = 0; i < Capacity(); ++i) {
        const std::string stored = Settings::GetString(SlotKey(i), kNoCoin);
        if (stored == kNoCoin)
            continue;
        const bool gray = stored == kGrayCoin;
        if (gray)
            ++grayRead;
        const int before = stackedCoinsTotal();
        AddStartCoin(stored, gray && grayRead == 2);
        // Only a mystery coin that came back marks the stack; a skipped one would leave it
        // waiting for a reveal that never comes.
        if (gray && stackedCoinsTotal() > before)
            haveGrayCoin = true;
    }
    CheckForMerge();
}

void StackMain::SetStartThings() {
    if (Settings::GetInt(UnlockKey(), 0) == 1) {
        stackStatus = StackStatus::Open;
        SetUnlocked();
        SetSaveCoins();
    } else if (stackStatus == StackStatus::Open) {
        SetUnlocked();
        SetSaveCoins();
    } else if (stackStatus == StackStatus::Lock) {
        SetLocked();
    }
    UpdateUi();
}

// ---- Merge, level end and ad coins ----

void StackMain::MergeCoins() {
    StartRoutine(MergingCoins());
}

engine::Routine StackMain::MergingCoins() {
    // A level change while the coins collapse must not put old-level coins on the new board.
    const int level = Settings::GetInt("Level", 0);
    co_await engine::EndOfFrame{};
    GameManager* manager = Manager();
    if (!manager || stackedCoins.empty()) {
        stackStatus = StackStatus::Open;
        co_return;
    }
    const CoinNo merged = FindLastStackedCoin();
    const Vector3 bottom = GetCoinPos(1);
    for (auto& held : stackedCoins) {
        if (!held)
            continue;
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
    stackedCoins.clear();
    if (AudioManager::Instance)
        AudioManager::Instance->MakeVibrate(VibrationType::Low, 45);
    co_await engine::WaitForSeconds{manager->mergeSpeed};
    PlayBurstAtSlot1();
    co_await engine::EndOfFrame{};
    manager = Manager();
    if (!manager)
        co_return;
    manager->spawnPosCoinAnim(GetCoinPos(2));
    if (Settings::GetInt("Level", 0) == level) {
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
        engine::Tweens::Scale(*coin->transform(), 1.2f, 0.2f + 0.05f * static_cast<float>(i))
            .SetLoops(-1, engine::LoopType::Yoyo);
        engine::Destroy(coin->gameObject(), 2);
    }
    stackedCoins.clear();
    Extensions::ScoreAdder(manager ? manager->mergeReward : 15, 4, false, 0);
    LowVibrate();
    Extensions::Wait(this, 2, [this] {
        PlayBurstAtSlot1();
        if (GameManager* gm = Manager())
            gm->spawnPosCoinAnim(GetCoinPos(2));
    });
}

void StackMain::CreatAdsCoins() {
    AdsMain* ads = UiManager::Instance ? UiManager::Instance->adsMain.get() : nullptr;
    if (!ads)
        return;
    const int length = static_cast<int>(coinPlaces.size());
    ads->CreatAdCoins(GetCoinPos(length), GetCoinPos(length - 1), GetCoinPos(length - 2));
}
