/*
 * Turns taps on a stack into purchases, rents and coin moves, and switches the visuals that belong
 * to each state. stackStatus decides what a tap does. On an open stack the first tap picks up the
 * run of equal coins on top; the next tap, handled by the stack it lands on, moves the run there
 * or puts it down. The held run is shared through the GameManager: SelectSameCoins writes its
 * stack, number and length, ClickOnStack checks them, and MoveToThisStack uses them.
 */
#include "Game/Stacks/StackMain.h"

#include <algorithm>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Game/AdStack/AdsMain.h"
#include "Game/Board/GameManager.h"
#include "Shell/Feedback/AudioManager.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/SceneRefs.h"
#include "Shell/Screens/UiManager.h"
#include "Shell/Tutorial/TutorialMain.h"
#include "Util/StoredKeys.h"

using engine::GameObject;
using engine::Settings;
using engine::Vector3;

namespace {
const std::string kFirstGameKey{StoredKeys::FirstGame};
}  // namespace

GameManager* StackMain::Manager() const {
    return SceneRef(&UiManager::gameManager);
}

int StackMain::Capacity() const {
    const GameManager* manager = Manager();
    // Without a board controller a stack counts as ten coins high, so the free-slot sums still
    // work.
    return manager ? manager->maxCoininStack : 10;
}

void StackMain::LowVibrate() const {
    if (AudioManager::IsVibrateOn() && AudioManager::Instance)
        AudioManager::Instance->LowVibrate();
}

void StackMain::Awake() {
    // Awake comes before Start, so the restore begins with empty lists.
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
        // Switched only on a difference, so SetActive is not called in each frame.
        if (glow->activeSelf() != merging)
            glow->SetActive(merging);
    }
    if (stackStatus != StackStatus::ReadyToOpen)
        return;
    // Compared again in each frame, because the balance can change while the stack is for sale. A
    // balance equal to the price is enough, which agrees with the test in UnlockStack.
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
    // A top entry whose coin is gone reads as NoCoin, just as an empty stack does.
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
    // The coin count is also the index of the next free slot: three coins fill slots 0 to 2, so
    // the next one belongs on slot 3. A stack without slots answers with its own position.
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
    // With a capacity of 10, eight coins here and a held run of four, min(2, 4) lets two coins
    // move. The floor of 0 covers a stack holding more than its capacity.
    return std::max(0, std::min(FindNoOfEmptyCoin(), run));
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
    // Walks down from the top and stops at the first other number or missing coin: 3, 5, 5 from
    // bottom to top gives a run of two.
    for (auto it = stackedCoins.rbegin(); it != stackedCoins.rend(); ++it) {
        if (!*it || (*it)->coinNo != top)
            break;
        selectedCoins.push_back(*it);
    }
    // Only the transforms are lifted. The coins stay in stackedCoins, and CheckAllCoins later sets
    // them back on their slots.
    for (auto& coin : selectedCoins)
        Raise(*coin, manager->selectedCoinY);
    manager->selectedStack = this;
    manager->isSelected = true;
    manager->selectedCoinNo = top;
    manager->selectedCoinNumber = static_cast<int>(selectedCoins.size());
}

bool StackMain::HoldsRun(CoinNo coinNo, int count) const {
    // Has to come before the search: end() - count would step in front of the first coin if the
    // stack had shrunk below the run, and a count of 0 would pass as true over an empty range.
    if (count <= 0 || count > stackedCoinsTotal())
        return false;
    return std::all_of(stackedCoins.end() - count, stackedCoins.end(),
                       [coinNo](const auto& coin) { return coin && coin->coinNo == coinNo; });
}

void StackMain::DeselectCoins() {
    if (GameManager* manager = Manager()) {
        // selectedCoinNo keeps its old value, which has no meaning while isSelected is false.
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
    // These values are fixed before the loop, because AddCoinAt and MoveFromThisStack change both
    // stacks while it runs; s is the number of source coins below the run. With six coins and a
    // run of three there, and two coins here at capacity 10, a is 3, m is 2 and s is 3.
    int a = FindCoinsToMove();
    const int m = stackedCoinsTotal();
    const int s = source->stackedCoinsTotal() - manager->selectedCoinNumber;
    const CoinNo coinNo = manager->selectedCoinNo;
    // With those numbers the passes go from source slot 5 to slot 4 here, from 4 to 3 and from 3
    // to 2, each delayed by one more spawnSpeed. When this stack has no room, a is 0: nothing
    // moves and the run is simply put down.
    for (int b = 0; a > 0; --a, ++b) {
        const GameObject* from = source->SlotAt(s + a - 1);
        const Vector3 spawnPos = from ? from->transform().position() : source->GetLastCoinPos();
        AddCoinAt(coinNo, false, manager->moveSpeed + manager->spawnSpeed * b, spawnPos, m + a);
        // Removal comes last in the pass, because GetLastCoinPos above needs the coin still in
        // place when the slot is missing.
        source->MoveFromThisStack();
    }
    // Runs after the loop, so coins that did not fit are lowered onto the source again.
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
            if (AdsMain* ads = SceneRef(&UiManager::adsMain))
                ads->RvStackClicked(this);
            break;
        // A stack in Merge waits for the merge button, so a tap must not take coins out of it.
        case StackStatus::Lock:
        case StackStatus::Merge:
            break;
    }
    if (tutorialName.empty())
        return;
    if (TutorialMain* tutorial = SceneRef(&UiManager::tutorialMain))
        tutorial->TutoTaskComplete(tutorialName, 0, true);
}

void StackMain::ClickOnStack() {
    GameManager* manager = Manager();
    if (!manager)
        return;
    // Once the two checks below are done, a non-null selected is a stack whose held run is still
    // in place; otherwise the tap is treated as if nothing were held.
    StackMain* selected = manager->isSelected ? manager->selectedStack.get() : nullptr;
    if (selected && !selected->HoldsRun(manager->selectedCoinNo, manager->selectedCoinNumber)) {
        // The held run left its stack without a move (a level end, an expired rent): moving it
        // now would make coins out of nothing.
        selected->DeselectCoins();
        selected = nullptr;
    }
    // Reached when the flag is still set but the stack it belongs to is gone.
    if (manager->isSelected && !selected) {
        manager->isSelected = false;
        manager->selectedStack = nullptr;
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
    // An empty stack accepts a run of whatever number, so only a stack with coins is compared. A
    // second tap on the source also ends here, which keeps a run from being moved onto its own
    // stack.
    if (!empty && (FindLastStackedCoin() != manager->selectedCoinNo || selected == this)) {
        selected->DeselectCoins();
        LowVibrate();
        return;
    }
    MoveToThisStack();
}

// ---- States and looks ----

void StackMain::UnlockStack() {
    // Tested here too, because a tap also arrives while the unaffordable visual is showing.
    if (UiManager::TotalCoins() < unlockPrice)
        return;
    Extensions::ScoreRemover(unlockPrice);
    SetUnlocked();
    Settings::SetInt(UnlockKey(), 1);
    LowVibrate();
}

void StackMain::ShowOnly(GameObject* shown, GameObject* alsoShown) {
    // Going through all the state visuals turns off whichever was on, so callers need not know the
    // previous state. A null argument matches nothing, as null visuals are skipped.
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
    // Starts with the affordable visual; Update swaps it if the balance is too low.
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
    // Open lets a rented stack take taps like a bought one. UnlockKey is not written, so the rent
    // is not recorded as a purchase here.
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
        // SetLocked changes looks only. If ReadyToOpen were left in place, Update would keep
        // switching the sale visuals on over the locked look.
        stackStatus = StackStatus::Lock;
        SetLocked();
        // Overwrites a purchase from the level before, so a restart does not bring the stack back
        // open.
        Settings::SetInt(UnlockKey(), 0);
        return;
    }
    SetUnlocked();
    Settings::SetInt(UnlockKey(), 1);
}
