/*
 * Finds coins in the level's catalogue, turns a look-up beyond the discovered range into a
 * discovery, and shows the reward popup over a board position. Both GetCoin overloads can call
 * FoundNewCoin, which raises unlockedCoin, informs the progression and lets new stacks unlock; the
 * const look-ups change nothing. The popup part converts a world point to canvas coordinates and
 * places hidden copies of the overlay's effects there.
 */
#include "Game/Board/GameManager.h"

#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"
#include "Engine/UI/Animator.h"
#include "Engine/UI/Canvas.h"
#include "Game/AdStack/AdsMain.h"
#include "Game/Board/CoinCatalog.h"
#include "Game/Board/GetCoinAnim.h"
#include "Game/Board/UIService.h"
#include "Game/Levels/LevelSetup.h"
#include "Game/Levels/PrograssionMain.h"
#include "Game/Levels/StackService.h"
#include "Shell/Feedback/AudioManager.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/PersistentCanvas.h"
#include "Shell/Screens/SceneRefs.h"
#include "Shell/Screens/UiManager.h"

// The level's coins as the board sees them: look-ups, discoveries and the reward popup.

using engine::GameObject;

// ---- Catalogue and discoveries ----

Coin* GameManager::GetCoin(CoinNo coinNo, GameObject* spawnPoint, StackMain* stack) {
    // Read once before the loop, because FoundNewCoin raises unlockedCoin while the catalogue is
    // still being walked.
    const int unlockedAt = CoinCatalog::FindUnlockCoinAt(allCoins, unlockedCoin);
    Coin* found = nullptr;
    bool discovered = false;
    for (size_t i = 0; i < allCoins.size(); ++i) {
        Coin* entry = allCoins[i].get();
        if (!entry || entry->coinNo != coinNo)
            continue;
        // The loop goes on after a match, so with repeated entries the last one is returned.
        found = entry;
        // One look-up is one discovery, even where the catalogue repeats a template to fill
        // its end.
        if (!discovered && coinNo != CoinNo::GrayCoin && static_cast<int>(i) > unlockedAt) {
            discovered = true;
            // A discovery moves one number up, whichever coin was looked up: with unlockedCoin at
            // 5 it reports 6.
            FoundNewCoin(unlockedCoin + 1, spawnPoint, stack);
        }
    }
    return found;
}

// Looking up by name can also discover a coin, but passes no spawn point or stack to the
// progression. Use GetCoinOnly where a look-up must leave the board as it is.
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
    // Set first, because CheckForNewStack below unlocks stacks by this value.
    unlockedCoin = number;
    if (PrograssionMain* progression = SceneRef(&UiManager::prograssionMain))
        progression->SetProgession("Coin" + std::to_string(number), spawnPoint, stack);
    if (AudioManager::IsVibrateOn() && AudioManager::Instance)
        AudioManager::Instance->LightVibrate();
    CheckForNewStack();
}

void GameManager::CheckForNewStack() {
    StackService::UnlockStacksForLevel(&allStack, unlockedCoin, SceneRef(&UiManager::levelSetup),
                                       SceneRef(&UiManager::adsMain));
}

void GameManager::SetShuffleBtn(bool on) {
    UIService::ApplyShuffleState(on, shuffleBtn.get());
}

// ---- Reward popup ----

namespace {
// A hidden copy, so nothing on it runs before it is set up.
GameObject* HiddenCopy(GameObject& original, engine::Transform* parent) {
    // A template is switched off while it is copied, so the copy starts inactive, and is then
    // switched back on. An original that is not a template keeps its state, and its copy is
    // switched off right after it is made.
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
    // A missing canvas or a scale of zero counts as 1, which keeps the divisions below valid.
    const float scale = canvas && canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1;
    const engine::Input& input = engine::Engine::Current().input();
    const float w = static_cast<float>(input.screenWidth) / scale;
    const float h = static_cast<float>(input.screenHeight) / scale;
    // Viewport coordinates run from 0 to 1 from the lower left corner, while the local position is
    // measured from the centre. A 1080 by 1920 screen at scale 2 is 540 by 960 units, so viewport
    // (0.5, 0.75) becomes (0, 240).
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
        // Nothing else here keeps hold of the burst, so its removal is scheduled at once, 15
        // seconds ahead.
        engine::Destroy(burst, 15);
    }
    if (overlay->getCoinAnim) {
        GameObject* popup = HiddenCopy(*overlay->getCoinAnim, parent);
        popup->transform().SetLocalPosition(at);
        if (auto* anim = popup->GetComponent<GetCoinAnim>())
            anim->coin = rewardMul * mergeReward;
        // The popup may be destroyed during the half-second wait, so the callback holds a Ref it
        // can test instead of a raw pointer.
        engine::Ref<GameObject> shown = popup;
        Extensions::Wait(this, 0.5f, [shown] {
            if (shown)
                shown->SetActive(true);
        });
    }
}
