#include "Game/Board/GameManager.h"

#include <algorithm>

#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Settings/Settings.h"
#include "Engine/UI/Animator.h"
#include "Engine/UI/Canvas.h"
#include "Game/AdStack/AdsMain.h"
#include "Game/Board/CoinCatalog.h"
#include "Game/Board/GetCoinAnim.h"
#include "Game/Board/MergeService.h"
#include "Game/Board/UIService.h"
#include "Game/Levels/LevelSetup.h"
#include "Game/Levels/PrograssionMain.h"
#include "Game/Levels/StackService.h"
#include "Shell/Feedback/AudioManager.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/PersistentCanvas.h"
#include "Shell/Screens/UiManager.h"
#include "Shell/Tutorial/TutorialMain.h"

using engine::GameObject;
using engine::Settings;

namespace {
constexpr const char* kFirstGameKey = "FirstGame";

TutorialMain* Tutorial() {
    return UiManager::Instance ? UiManager::Instance->tutorialMain.get() : nullptr;
}
AdsMain* Ads() {
    return UiManager::Instance ? UiManager::Instance->adsMain.get() : nullptr;
}
LevelSetup* Levels() {
    return UiManager::Instance ? UiManager::Instance->levelSetup.get() : nullptr;
}
void LowVibrate() {
    if (AudioManager::IsVibrateOn() && AudioManager::Instance)
        AudioManager::Instance->LowVibrate();
}
}  // namespace

const std::map<int, ProductData>& GameManager::ProductDataDicts() {
    static const std::map<int, ProductData> table{
        {1, {1, 500, 5.0, 1, "1"}},     {2, {2, 1000, 10.0, 2, "2"}},
        {3, {3, 2000, 20.0, 3, "3"}},   {4, {4, 5000, 50.0, 4, "4"}},
        {5, {5, 10000, 100.0, 5, "5"}}, {6, {6, 20000, 200.0, 6, "6"}},
        {7, {7, 50000, 500.0, 7, "7"}},
    };
    return table;
}

// ---- Per frame ----

void GameManager::Update() {
    UIService::SetButtonInteractable(mergeBtn.get(), !stacksForMerge.empty());
    if (UiManager::IsPlaying() && once) {
        once = false;
        if (Settings::GetInt(kFirstGameKey, 0) == 0)
            SetTutoDeal();
        CheckForNewStack();
    }
    CheckDealPrice();
    StackService::UpdateNextStackUnlock(&allStack, Ads());
    UpdateBoardButtons();
}

void GameManager::CheckDealPrice() {
    if ((!dealAdBtn || !dealAdBtn->activeSelf()) && dealBtn)
        dealBtn->gameObject()->SetActive(true);
    const int total = UiManager::TotalCoins();
    if (total >= newDealPrice && newDealPrice >= 1) {
        UIService::ShowDeal(dealBtn.get(), dealAdBtn.get(), true);
    } else if (total < newDealPrice && newDealPrice > 0) {
        UIService::ShowDeal(dealBtn.get(), dealAdBtn.get(), true);
        newDealPrice = 0;
    } else {
        UIService::ShowDeal(dealBtn.get(), dealAdBtn.get(), true);
        newDealPrice = total >= baseDealPrice ? baseDealPrice : 0;
    }
    UIService::SetPriceLabel(dealPriceTxt.get(), iconObject.get(), newDealPrice);
}

void GameManager::UpdateBoardButtons() {
    if (!dealBtn)
        return;
    if (isShuffle) {
        if (dealBtn->interactable) {
            engine::Log::Info("Isshuffle");
            dealBtn->interactable = false;
            UIService::ApplyShuffleState(true, shuffleBtn.get());
        }
        return;
    }
    const TutorialMain* tutorial = Tutorial();
    const bool tutoDone = !tutorial || tutorial->tutoDone;
    if (!dealBtn->interactable && tutoDone) {
        engine::Log::Info("Isshuffle False");
        dealBtn->interactable = true;
        UIService::ApplyShuffleState(false, shuffleBtn.get());
    }
}

// ---- Deals ----

void GameManager::BtnDealNew() {
    TutorialMain* tutorial = Tutorial();
    if (tutorial && !tutorial->CanDoThisTask("DEAL"))
        return;
    if (tutorial)
        tutorial->TutoTaskComplete("DEAL", 15, false);
    CreatNewDeal();
    LowVibrate();
}

std::vector<int> GameManager::NewCoinProbability() {
    const int open = static_cast<int>(std::count_if(allStack.begin(), allStack.end(), [](auto& s) {
        return s && s->stackStatus == StackStatus::Open;
    }));
    if (open == 0) {
        isShuffle = true;
        return {};
    }
    const int k = open - 1;
    const int n = k <= 1 ? 1 : k;
    const LevelSetup* levels = Levels();
    const std::vector<int> empty;
    const std::vector<int>& source = levels ? levels->sourceArray : empty;
    // Never the highest discovered number itself: the player has to make that one.
    const int highest = unlockedCoin - 2;
    std::vector<int> values;
    for (int j = 0; j < n; ++j) {
        const int raw = source.empty() ? 0 : source[std::min<size_t>(j, source.size() - 1)];
        values.push_back(std::max(0, std::min(raw, highest)));
    }
    std::vector<int> result(n, 0);
    std::vector<int> freePositions;
    for (int i = 0; i < n; ++i)
        freePositions.push_back(i);
    for (int value : values) {
        const int pick = engine::Random::Range(0, static_cast<int>(freePositions.size()));
        result[freePositions[pick]] = value;
        freePositions.erase(freePositions.begin() + pick);
    }
    return result;
}

void GameManager::CreatNewDeal() {
    if (UiManager::TotalCoins() < newDealPrice)
        return;
    if (isSelected && selectedStack)
        selectedStack->DeselectCoins();
    selectedStack = nullptr;
    isSelected = false;
    Extensions::ScoreRemover(newDealPrice);
    const std::vector<int> groups = NewCoinProbability();
    const int level = Settings::GetInt("Level", 0);
    size_t g = 0;
    int freeSlots = 0;
    bool decided = false;
    bool skipped = false;
    for (auto& ref : allStack) {
        StackMain* stack = ref.get();
        if (!stack || stack->stackStatus != StackStatus::Open)
            continue;
        const int freeHere = maxCoininStack - stack->stackedCoinsTotal();
        freeSlots += freeHere;
        if (groups.size() >= 2 && !skipped) {
            if (!decided)
                decided = engine::Random::Range(0, 10) < 4;
            if (decided) {
                skipped = true;
                continue;
            }
        }
        if (g >= groups.size())
            break;
        const int e = std::min(freeHere, 4);
        if (e <= 0)
            continue;
        const int count = e == 1 ? 1 : engine::Random::Range(1, e);
        if (level > 0 && count + 3 < freeHere && engine::Random::Range(0, 10) < 4)
            stack->AddGrayCoin();
        const std::string name = "Coin" + std::to_string(groups[g] + 1);
        const int index = CoinCatalog::GetCoinIndex(allCoins, name);
        const CoinNo coinNo = index < static_cast<int>(allCoins.size()) && allCoins[index]
                                  ? allCoins[index]->coinNo
                                  : CoinNo::Coin1;
        for (int k = 0; k < count; ++k)
            stack->AddCoin(coinNo, false, moveSpeed + spawnSpeed * k, spawnPosRot);
        if (++g == groups.size())
            break;
    }
    UIService::ApplyShuffleState(freeSlots < 6, shuffleBtn.get());
    if (dealPriceTxt)
        dealPriceTxt->text = std::to_string(newDealPrice);
    if (iconObject)
        iconObject->SetActive(true);
}

void GameManager::StartNewDeal() {
    for (auto& stack : allStack) {
        if (!stack)
            continue;
        const StackStatus s = stack->stackStatus;
        if (s == StackStatus::Open || s == StackStatus::Merge || s == StackStatus::Full)
            stack->RemoveAllCoins();
    }
    for (int i = 0; i < 2; ++i) {
        // Refunded before it is charged: both deals of a fresh board are free.
        Extensions::ScoreAdder(newDealPrice, 0, true, 0);
        CreatNewDeal();
    }
    stacksForMerge.clear();
    isShuffle = false;
    Settings::SetInt(kFirstGameKey, 1);
}

void GameManager::SetTutoDeal() {
    struct Fill {
        size_t stack;
        CoinNo coinNo;
        int count;
    };
    // Moving the three Coin1 from stack 0 onto stack 2 fills it with ten Coin1.
    const Fill board[] = {
        {0, CoinNo::Coin2, 5}, {0, CoinNo::Coin1, 3}, {1, CoinNo::Coin2, 3}, {2, CoinNo::Coin1, 7}};
    for (const Fill& fill : board) {
        if (fill.stack >= allStack.size() || !allStack[fill.stack])
            continue;
        for (int i = 0; i < fill.count; ++i)
            allStack[fill.stack]->AddCoin(fill.coinNo, true, 0, spawnPosRot);
    }
    stacksForMerge.clear();
    isShuffle = false;
    Settings::SetInt(kFirstGameKey, 1);
}

void GameManager::BtnShuffle() {
    UIService::ApplyShuffleState(false, shuffleBtn.get());
    Extensions::ScoreAdder(50, 0, true, 0);
    StartNewDeal();
}

// ---- Merge ----

void GameManager::AddStackForMerge(StackMain* stack) {
    stacksForMerge.push_back(stack);
    UIService::SetButtonInteractable(mergeBtn.get(), true);
    UIService::ApplyShuffleState(false, shuffleBtn.get());
}

void GameManager::BtnMergeStack() {
    TutorialMain* tutorial = Tutorial();
    if (tutorial && !tutorial->CanDoThisTask("MERGE"))
        return;
    if (tutorial)
        tutorial->TutoTaskComplete("MERGE", 1, false);
    if (!stacksForMerge.empty())
        MergeService::MergeStacks(stacksForMerge, mergeReward, rewardMul, mergeComboTxt.get(),
                                  this);
    CheckForNewStack();
    stacksForMerge.clear();
    isShuffle = false;
    UIService::ApplyShuffleState(false, shuffleBtn.get());
}

// ---- Catalogue and discoveries ----

Coin* GameManager::GetCoin(CoinNo coinNo, GameObject* spawnPoint, StackMain* stack) {
    const int unlockedAt = CoinCatalog::FindUnlockCoinAt(allCoins, unlockedCoin);
    Coin* found = nullptr;
    bool discovered = false;
    for (size_t i = 0; i < allCoins.size(); ++i) {
        Coin* entry = allCoins[i].get();
        if (!entry || entry->coinNo != coinNo)
            continue;
        found = entry;
        // One look-up is one discovery, even where the catalogue repeats a template to fill
        // its end.
        if (!discovered && coinNo != CoinNo::GrayCoin && static_cast<int>(i) > unlockedAt) {
            discovered = true;
            FoundNewCoin(unlockedCoin + 1, spawnPoint, stack);
        }
    }
    return found;
}

Coin* GameManager::GetCoin(const std::string& coinName) {
    const int unlockedAt = CoinCatalog::FindUnlockCoinAt(allCoins, unlockedCoin);
    Coin* found = nullptr;
    bool discovered = false;
    for (size_t i = 0; i < allCoins.size(); ++i) {
        Coin* entry = allCoins[i].get();
        if (!entry || CoinNoName(entry->coinNo) != coinName)
            continue;
        found = entry;
        if (!discovered && coinName != "GrayCoin" && static_cast<int>(i) > unlockedAt) {
            discovered = true;
            FoundNewCoin(unlockedCoin + 1, nullptr, nullptr);
        }
    }
    return found;
}

Coin* GameManager::GetCoinOnly(const std::string& coinName) const {
    Coin* found = nullptr;
    for (const auto& entry : allCoins)
        if (entry && CoinNoName(entry->coinNo) == coinName)
            found = entry.get();
    return found;
}

CoinNo GameManager::GetNextCoin(CoinNo coinNo) const {
    return CoinCatalog::GetNextCoin(allCoins, coinNo);
}

int GameManager::GetCoinIndex(const std::string& coinName) const {
    return CoinCatalog::GetCoinIndex(allCoins, coinName);
}

int GameManager::FindUnlockCoinAt() const {
    return CoinCatalog::FindUnlockCoinAt(allCoins, unlockedCoin);
}

CoinNo GameManager::GetRandAvailCoin() const {
    return CoinCatalog::GetRandomAvailableCoin(allCoins, FindUnlockCoinAt());
}

void GameManager::FoundNewCoin(int number, GameObject* spawnPoint, StackMain* stack) {
    unlockedCoin = number;
    if (PrograssionMain* progression =
            UiManager::Instance ? UiManager::Instance->prograssionMain.get() : nullptr)
        progression->SetProgession("Coin" + std::to_string(number), spawnPoint, stack);
    if (AudioManager::IsVibrateOn() && AudioManager::Instance)
        AudioManager::Instance->LightVibrate();
    CheckForNewStack();
}

void GameManager::CheckForNewStack() {
    StackService::UnlockStacksForLevel(&allStack, unlockedCoin, Levels(), Ads());
}

void GameManager::SetShuffleBtn(bool on) {
    UIService::ApplyShuffleState(on, shuffleBtn.get());
}

// ---- Reward popup ----

namespace {
// A hidden copy, so nothing on it runs before it is set up.
GameObject* HiddenCopy(GameObject& original, engine::Transform* parent) {
    const bool wasActive = original.activeSelf();
    if (wasActive && original.IsTemplate())
        original.SetActive(false);
    GameObject* copy = engine::Instantiate(original, parent);
    if (wasActive && original.IsTemplate())
        original.SetActive(true);
    copy->SetActive(false);
    return copy;
}
}  // namespace

void GameManager::spawnPosCoinAnim(engine::Vector3 worldPoint) {
    engine::Camera* camera = engine::Camera::main();
    PersistentCanvas* overlay =
        UiManager::Instance ? UiManager::Instance->allCanvas.persistent.get() : nullptr;
    if (!camera || !overlay)
        return;
    const engine::Vector3 viewport = camera->WorldToViewportPoint(worldPoint);
    engine::Canvas* canvas = engine::Canvas::Of(*overlay->transform());
    const float scale = canvas && canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1;
    const engine::Input& input = engine::Engine::Current().input();
    const float w = static_cast<float>(input.screenWidth) / scale;
    const float h = static_cast<float>(input.screenHeight) / scale;
    const engine::Vector3 at{viewport.x * w - w / 2, viewport.y * h - h / 2, 0};
    engine::Transform* parent = canvas ? canvas->transform() : overlay->transform();
    if (overlay->partCoin) {
        GameObject* burst = HiddenCopy(*overlay->partCoin, parent);
        burst->transform().SetLocalPosition(at);
        burst->SetActive(true);
        if (auto* animation = burst->GetComponent<engine::Animator>()) {
            animation->SetEnabled(true);
            animation->Play();
        }
        engine::Destroy(burst, 15);
    }
    if (overlay->getCoinAnim) {
        GameObject* popup = HiddenCopy(*overlay->getCoinAnim, parent);
        popup->transform().SetLocalPosition(at);
        if (auto* anim = popup->GetComponent<GetCoinAnim>())
            anim->coin = rewardMul * mergeReward;
        engine::Ref<GameObject> shown = popup;
        Extensions::Wait(this, 0.5f, [shown] {
            if (shown)
                shown->SetActive(true);
        });
    }
}
