/*
 * Turns the stored level into the board's coin catalogue and runs the change to the next level.
 * Waking computes the level's coin values and parks one coloured copy per value for the board
 * controller. A level change stores the new index and a pending-board flag, rebuilds the
 * catalogue, slides the boards, resets the stacks and deals. The flag is deleted only after that
 * deal, so a run that ends midway has its board laid at the next start.
 */
#include "Game/Levels/LevelSetup.h"

#include <algorithm>
#include <climits>
#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Tween/Tween.h"
#include "Game/AdStack/AdsMain.h"
#include "Game/Board/GameManager.h"
#include "Game/Levels/LevelManager.h"
#include "Game/Levels/PrograssionMain.h"
#include "Game/Stacks/CoinNo.h"
#include "Game/Stacks/StackMain.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/UiManager.h"
#include "Util/StoredRange.h"

using engine::Settings;
using engine::Vector3;

namespace {
// Catalogue coins wait here, out of sight, until stacks copy them.
constexpr Vector3 kParked{1000, 1000, 1000};
// Where the finished board slides to while the next one slides in.
constexpr Vector3 kBoardExit{0, 3.809f, -25};
// The board positions that start open on a new level.
constexpr int kOpenOnNewLevel = 6;

// Each level shifts every value up by nine: base 4 on level 2 gives 4 + 18 = 22. The sum is made
// in long long and clamped before it narrows to int.
int LevelValue(int base, int level) {
    // A corrupt stored level must still give numbers, not an overflow.
    const long long value = static_cast<long long>(base) + 9LL * level;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
}  // namespace

void LevelSetup::Awake() {
    if (!gameManager && UiManager::Instance)
        gameManager = UiManager::Instance->gameManager.get();
    curLevel = StoredRange::Clamp(std::string(LevelManager::levelKey), 0, 0, maxLevel);
    AssignLevelData();
}

void LevelSetup::Start() {
    if (Settings::GetInt(std::string(newBoardKey), 0) == 0)
        return;
    // The stored board is the finished level's. The stacks restore it only after this frame,
    // so clearing them now means it never comes back; the deal follows as in the change itself.
    engine::Log::Info("LevelSetup: laying the board of level " + std::to_string(curLevel) +
                      ", which the last run did not reach");
    ResetBoardForLevel();
}

void LevelSetup::AssignLevelData() {
    for (int i = 0; i < levelSize; ++i)
        srcArray[i] = LevelValue(level1Coins[i], curLevel);
    // The first level starts with fixed discoveries; later ones count everything up to the seventh
    // value as discovered, so srcArray needs at least seven entries.
    if (curLevel == 0) {
        minCoin = 0;
        unlockedCoin = 3;
    } else {
        minCoin = srcArray[0];
        unlockedCoin = srcArray[6];
    }
    sourceArray.assign(srcArray.begin(), srcArray.end());
    levelCoin = minCoin;
    if (gameManager)
        gameManager->unlockedCoin = unlockedCoin;
    if (UiManager::Instance && UiManager::Instance->prograssionMain)
        UiManager::Instance->prograssionMain->ResetForLevel();
    AssignCoins();
}

// Picks a body by digit count, so 27 takes the two-digit one. A template set on this component
// wins over the board controller's; a value outside 1 to maxPrintedCoin gives null and gets no
// coin.
Coin* LevelSetup::TemplateFor(int value) const {
    auto pick = [this](const engine::Ref<Coin>& own, engine::Ref<Coin> GameManager::*shared) {
        if (own)
            return own.get();
        return gameManager ? ((*gameManager).*shared).get() : nullptr;
    };
    if (value <= 0 || value > maxPrintedCoin)
        return nullptr;
    if (value <= 9)
        return pick(digit1Coin, &GameManager::digit1Coin);
    if (value <= 99)
        return pick(digit2Coin, &GameManager::digit2Coin);
    return pick(digit3Coin, &GameManager::digit3Coin);
}

// Rebuilds the whole catalogue. Gap filling can list one coin several times, so the clean-up skips
// coins whose destruction is already requested, and scene templates are never destroyed.
void LevelSetup::AssignCoins() {
    if (!gameManager) {
        engine::Log::Warning("LevelSetup: no board controller, so no coin catalogue");
        return;
    }
    // The previous level's parked copies are no longer reachable once the catalogue is replaced.
    for (auto& old : gameManager->allCoins)
        if (old && !old->IsDestroyRequested() && !old->gameObject()->IsTemplate())
            engine::Destroy(old->gameObject());
    std::vector<engine::Ref<Coin>> coins(catalogueSize);
    int position = 0;
    auto park = [&](Coin& source) -> Coin* {
        engine::GameObject* copy = engine::Instantiate(*source.gameObject());
        copy->transform().SetPosition(kParked);
        Coin* coin = copy->GetComponent<Coin>();
        coins[static_cast<size_t>(position++)] = coin;
        return coin;
    };
    for (int value : srcArray) {
        Coin* source = TemplateFor(value);
        // The last slot stays free for the mystery coin, however many values there are.
        if (!source || position >= catalogueSize - 1)
            continue;
        // Must be read before park, which advances position. A skipped value uses up neither a
        // slot nor a colour.
        const engine::Material material = FindMaterial(position);
        Coin* coin = park(*source);
        if (auto parsed = ParseCoinNo("Coin" + std::to_string(value)))
            coin->coinNo = *parsed;
        coin->SetText(value);
        if (coin->coinMesh)
            coin->coinMesh->material = material;
    }
    Coin* gray = grayCoin ? grayCoin.get() : gameManager->grayCoin.get();
    if (gray)
        park(*gray);
    // Gaps repeat the entry two places back, so a run of them alternates between the last two
    // coins. Going upwards lets a filled slot feed a later one.
    for (size_t i = 2; i < coins.size(); ++i)
        if (!coins[i])
            coins[i] = coins[i - 2];
    gameManager->allCoins = std::move(coins);
}

engine::Material LevelSetup::FindMaterial(int position) const {
    const auto& mats =
        !allCoinMats.empty() || !gameManager ? allCoinMats : gameManager->allCoinMats;
    if (mats.empty() || position < 0)
        return {};
    // Colours wrap around: with 5 materials, position 7 takes number 2.
    return mats[static_cast<size_t>(position) % mats.size()];
}

void LevelSetup::NextLevel() {
    if (!UiManager::IsPlaying())
        return;
    if (curLevel >= maxLevel)
        return;
    // Index and flag are stored before any animation, so quitting during the change still resumes
    // on the new level.
    curLevel += 1;
    LevelManager::SetLevelIndex(curLevel);
    Settings::SetInt(std::string(newBoardKey), 1);
    if (gameManager)
        for (auto& stack : gameManager->allStack)
            if (stack)
                stack->NextLevelAnim();
    // With d = 2.5 the catalogue changes at 2 s and the slide starts at 3.25 s. The catalogue has
    // to come first, because the deal after the slide draws from it.
    const float d = gameManager ? gameManager->newLevelAnimTime : 2.5f;
    Extensions::Wait(this, 2, [this] { AssignLevelData(); });
    Extensions::Wait(this, d * 0.5f + 2, [this] { LevelMoveAnimation(); });
}

void LevelSetup::LevelMoveAnimation() {
    const float d = gameManager ? gameManager->newLevelAnimTime : 2.5f;
    // Without both boards there is nothing to slide, but the reset and deal must still happen.
    if (!animLevel || !mainLevel) {
        ResetBoardForLevel();
        return;
    }
    const Vector3 animStart = animLevel->transform().position();
    const Vector3 mainStart = mainLevel->transform().position();
    engine::Ref<engine::GameObject> anim = animLevel.get();
    engine::Ref<engine::GameObject> main = mainLevel.get();
    engine::Tweens::Move(animLevel->transform(), mainStart, d * 0.5f + 0.5f);
    engine::Tweens::Move(mainLevel->transform(), kBoardExit, d * 0.5f + 0.5f)
        .OnComplete([this, anim, main, animStart, mainStart] {
            if (anim)
                anim->transform().SetPosition(animStart);
            if (main)
                main->transform().SetPosition(mainStart);
            ResetBoardForLevel();
        });
}

void LevelSetup::ResetBoardForLevel() {
    // Level 0 keeps its stacks as they are. Later levels pass false for indexes 0 to 6 and true
    // from 7 on.
    if (curLevel > 0 && gameManager) {
        const auto& stacks = gameManager->allStack;
        for (size_t i = 0; i < stacks.size(); ++i)
            if (stacks[i])
                stacks[i]->ResetForLevel(static_cast<int>(i) > kOpenOnNewLevel);
    }
    // Half a second after the stacks reset, progress and ads are reset before the new deal.
    Extensions::Wait(this, 0.5f, [this] {
        UiManager* ui = UiManager::Instance;
        if (ui && ui->prograssionMain)
            ui->prograssionMain->ResetForLevel();
        if (ui && ui->adsMain)
            ui->adsMain->ResetForLevel(curLevel);
        if (gameManager)
            gameManager->StartNewDeal();
        Settings::DeleteKey(std::string(newBoardKey));
    });
}
