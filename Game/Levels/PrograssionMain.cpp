/*
 * Keeps the row of goal widgets in step with the coins the player discovers. Awake reads nextGoal
 * back from the settings, and the first frame of play has SetData paint the widgets from it.
 * SetProgession handles a discovery: it matches the coin to a goal, advances and stores nextGoal,
 * starts the flight and pays for a new maximum, while a delayed callback repaints the widgets
 * later. GoalCompleted and ShowGoal change looks only, so progress lives in nextGoal and its
 * stored copy.
 */
#include "Game/Levels/PrograssionMain.h"

#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Time.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Tween/Tween.h"
#include "Engine/UI/Animator.h"
#include "Engine/UI/ParticleEffect.h"
#include "Game/Board/GameManager.h"
#include "Game/Levels/LevelManager.h"
#include "Game/Levels/LevelSetup.h"
#include "Game/Stacks/StackMain.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/SceneRefs.h"
#include "Shell/Screens/UiManager.h"
#include "Util/StoredRange.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {
const std::string kNextGoal{PrograssionMain::nextGoalKey};
const std::string kMaxCoin{PrograssionMain::maxCoinKey};

engine::Animator* WidgetAnim(const PrograssionThings& goal) {
    return goal.coinUi ? goal.coinUi->GetComponent<engine::Animator>() : nullptr;
}

GameObject* FirstChild(const PrograssionThings& goal) {
    if (!goal.coinUi || goal.coinUi->transform().childCount() == 0)
        return nullptr;
    return goal.coinUi->transform().GetChild(0)->gameObject();
}

// The wait can outlast the LevelSetup, so the routine holds a Ref and tests it again before the
// call.
engine::Routine LevelWhenPlaying(engine::Ref<LevelSetup> levelSetup) {
    co_await engine::WaitUntil{[] { return UiManager::IsPlaying(); }};
    if (levelSetup)
        levelSetup->NextLevel();
}
}  // namespace

void PrograssionMain::Awake() {
    const int goals = static_cast<int>(AllCoinUis.size());
    // The index has to name an existing widget: with five goals the range is 0 to 4. Without goals
    // the upper bound would be -1, so the stored number is then read without a range.
    nextGoal = goals > 0 ? StoredRange::Clamp(kNextGoal, 0, 0, goals - 1)
                         : engine::Settings::GetInt(kNextGoal, 0);
}

void PrograssionMain::Update() {
    if (!UiManager::IsPlaying())
        return;
    if (!once) {
        once = true;
        SetData();
    }
    if (effectTrue)
        return;
    // Time outside play does not reach this line and so does not count towards effectDelay.
    _effectTime += engine::Time::Delta();
    if (_effectTime >= effectDelay)
        effectTrue = true;
}

void PrograssionMain::SetData() {
    // With nextGoal at 2, goals 0 and 1 get the tick and goal 2 gets the highlight.
    for (int g = 0; g < nextGoal && g < static_cast<int>(AllCoinUis.size()); ++g)
        GoalCompleted(g);
    ShowGoal();
}

void PrograssionMain::GoalCompleted(int goal) {
    if (goal < 0 || goal >= static_cast<int>(AllCoinUis.size()))
        return;
    PrograssionThings& thing = AllCoinUis[static_cast<size_t>(goal)];
    if (thing.coinNo)
        thing.coinNo->gameObject()->SetActive(false);
    if (thing.imageBg) {
        // White shows the tick in its own colours; the normalClr that ResetForLevel sets would
        // still tint it.
        thing.imageBg->color = Color::White();
        thing.imageBg->sprite = trueMarkSprite;
    }
    if (engine::Animator* anim = WidgetAnim(thing)) {
        // The animator goes off before the child is hidden, because a clip still running could
        // show the child again.
        anim->SetEnabled(false);
        if (GameObject* child = FirstChild(thing))
            child->SetActive(false);
    }
}

void PrograssionMain::ShowGoal() {
    if (nextGoal < 0 || nextGoal >= static_cast<int>(AllCoinUis.size()))
        return;
    PrograssionThings& thing = AllCoinUis[static_cast<size_t>(nextGoal)];
    if (thing.imageBg) {
        thing.imageBg->color = Color::White();
        thing.imageBg->sprite = selectSprite;
    }
    if (thing.coinNo)
        thing.coinNo->color = selectCoinClr;
    if (engine::Animator* anim = WidgetAnim(thing)) {
        // The highlight clip shows the first child again; a completed goal had hidden it.
        if (GameObject* child = FirstChild(thing))
            child->SetActive(true);
        anim->SetEnabled(true);
        anim->Play();
    }
}

void PrograssionMain::ResetForLevel() {
    const LevelSetup* setup = SceneRef(&UiManager::levelSetup);
    // Slot 15 is read below, so a shorter sequence leaves names and numbers as they are.
    if (LevelManager::LevelIndex() >= 1 && setup && setup->sourceArray.size() >= 16) {
        const auto& source = setup->sourceArray;
        // Zero-based places in the deal sequence. At level 1 the window runs from 9 to 24, so the
        // goals become Coin16, Coin18, Coin20, Coin22 and Coin24.
        constexpr int kGoalSlots[] = {7, 9, 11, 13, 15};
        for (size_t g = 0; g < 5 && g < AllCoinUis.size(); ++g) {
            const int value = source[static_cast<size_t>(kGoalSlots[g])];
            AllCoinUis[g].coinName = "Coin" + std::to_string(value);
            if (AllCoinUis[g].coinNo)
                AllCoinUis[g].coinNo->text = std::to_string(value);
        }
        if (lastGoalTxt)
            lastGoalTxt->text = std::to_string(source[15]);
    }
    // Undoes what GoalCompleted and ShowGoal left behind (hidden number, tick, selected colour)
    // before SetData paints again. nextGoal is used as it stands and is not reset here.
    for (auto& thing : AllCoinUis) {
        if (thing.coinNo) {
            thing.coinNo->gameObject()->SetActive(true);
            thing.coinNo->color = Color::White();
        }
        if (thing.imageBg) {
            thing.imageBg->color = normalClr;
            thing.imageBg->sprite = bgSprite;
        }
    }
    SetData();
}

int PrograssionMain::FindGoal(const std::string& coinName) const {
    // Searching from the end picks the later goal when two share a name.
    for (int g = static_cast<int>(AllCoinUis.size()) - 1; g >= 0; --g)
        if (AllCoinUis[static_cast<size_t>(g)].coinName == coinName)
            return g;
    return -1;
}

void PrograssionMain::SetProgession(const std::string& coinName, GameObject* spawnPoint,
                                    StackMain*) {
    const int goal = FindGoal(coinName);
    if (goal >= 0) {
        nextGoal = goal + 1;
        DiscoveryAnim(&AllCoinUis[static_cast<size_t>(goal)], spawnPoint);
        const float delay = SceneRef(&UiManager::gameManager)
                                ? SceneRef(&UiManager::gameManager)->newLevelAnimTime
                                : 2.5f;
        // Taken before NextLevel can store a new level, so the callback compares with the level in
        // which the goal was reached.
        const int level = LevelManager::LevelIndex();
        Extensions::Wait(this, delay, [this, goal, level] {
            // Once the level has changed the widgets show the new level's goals; marking the
            // finished level's goal there would tick a goal nobody has reached.
            if (LevelManager::LevelIndex() != level)
                return;
            GoalCompleted(goal);
            ShowGoal();
        });
        if (nextGoal >= static_cast<int>(AllCoinUis.size())) {
            LevelSetup* setup = SceneRef(&UiManager::levelSetup);
            // Restored coins can reach the last goal before play starts; the level then ends as
            // soon as play does, instead of leaving the goals wrapped on an unfinished level.
            if (setup && UiManager::IsPlaying())
                setup->NextLevel();
            else if (setup)
                StartRoutine(LevelWhenPlaying(setup));
            // Reaching index 4 of five goals makes nextGoal 5, which no widget has. Wrapping it
            // before the store below keeps the stored index within the list.
            nextGoal = 0;
        }
        engine::Settings::SetInt(kNextGoal, nextGoal);
    } else {
        DiscoveryAnim(nullptr, spawnPoint);
    }
    GameManager* manager = SceneRef(&UiManager::gameManager);
    // The stored maximum is kept across levels, so reaching a number again pays nothing. The test
    // reads the board's unlockedCoin and not coinName, so the caller has to raise unlockedCoin
    // before this call.
    if (manager && engine::Settings::GetInt(kMaxCoin, 0) < manager->unlockedCoin) {
        engine::Settings::SetInt(kMaxCoin, manager->unlockedCoin);
        // Uses nextGoal after the update above: reaching goal index 1 leaves it at 2 and pays 2 *
        // 50 + 100 = 200. A coin that is no goal is paid by the same sum.
        Extensions::ScoreAdder(nextGoal * 50 + 100, 1, true, 0);
    }
}

// Flies a copy of the board's highest discovered coin: 0.5 seconds to the top point, two half
// turns of 0.25 seconds each, then 0.5 seconds to the target, 1.5 seconds in all. The target is
// read up front and captured by value, so the goal pointer is not needed once this returns.
void PrograssionMain::DiscoveryAnim(const PrograssionThings* goal, GameObject* spawnPoint) {
    GameManager* manager = SceneRef(&UiManager::gameManager);
    if (!UiManager::IsPlaying() || !effectTrue || !manager)
        return;
    Coin* source = manager->GetCoinOnly("Coin" + std::to_string(manager->unlockedCoin));
    if (!source)
        return;
    GameObject* flying = engine::Instantiate(*source->gameObject());
    if (manager->partStar) {
        GameObject* star =
            engine::Instantiate(*manager->partStar->gameObject(), &flying->transform());
        star->transform().SetLocalPosition({});
        if (auto* effect = star->GetComponent<engine::ParticleEffect>())
            effect->Play();
    }
    engine::Transform& t = flying->transform();
    if (spawnPoint)
        t.SetPosition(spawnPoint->transform().position());
    // Read after the copy has been placed, so without topAnimPos the coin turns at its spawn
    // point. Without a target it ends where it turned.
    const Vector3 top = topAnimPos ? topAnimPos->transform().position() : t.position();
    GameObject* target = goal ? goal->worldPos.get() : nonGoalWorldPos.get();
    const Vector3 targetPos = target ? target->transform().position() : top;
    const Vector3 targetEuler = target ? target->transform().eulerAngles() : t.eulerAngles();
    // The steps below run from tween callbacks, by which time the copy may be gone; the Ref lets
    // each one notice that and stop.
    engine::Ref<GameObject> coin = flying;
    auto finish = [coin] {
        if (!coin)
            return;
        // Tweens end before their coin does, so none goes on writing to a destroyed transform.
        engine::Tweens::Kill(coin.get());
        engine::Destroy(coin.get());
    };
    auto land = [coin, targetPos, targetEuler, finish] {
        if (!coin)
            return;
        engine::Tweens::Rotate(coin->transform(), targetEuler, 0.1f);
        engine::Tweens::Move(coin->transform(), targetPos, 0.5f).OnComplete(finish);
    };
    auto turn = [coin](std::function<void()> then) {
        if (!coin)
            return;
        // The angles are read afresh in each call, so the second half turn starts from where the
        // first one ended.
        const Vector3 e = coin->transform().localEulerAngles();
        engine::Tweens::LocalRotate(coin->transform(), {e.x + 180, e.y, e.z}, 0.25f)
            .OnComplete(std::move(then));
    };
    engine::Tweens::Move(t, top, 0.5f).OnComplete([turn, land] {
        turn([turn, land] { turn(land); });
    });
}
