#include "App/Headless/GameCommands.h"

#include <cmath>
#include <string>

#include "App/GameHost.h"
#include "App/Headless/JsonLine.h"
#include "App/Headless/ScriptRunner.h"
#include "Engine/Core/Engine.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"
#include "Game/Board/GameManager.h"
#include "Game/Levels/LevelManager.h"
#include "Game/Levels/PrograssionMain.h"
#include "Game/Stacks/StackMain.h"
#include "Shell/Screens/PersistentCanvas.h"
#include "Shell/Screens/UiManager.h"

namespace {

using nlohmann::ordered_json;

const char* StatusName(StackStatus status) {
    switch (status) {
        case StackStatus::Lock:
            return "Lock";
        case StackStatus::ReadyToOpen:
            return "ReadyToOpen";
        case StackStatus::Open:
            return "Open";
        case StackStatus::Merge:
            return "Merge";
        case StackStatus::Full:
            return "Full";
        case StackStatus::Ads:
            return "Ads";
    }
    return "?";
}

const char* StateName(GameState state) {
    switch (state) {
        case GameState::Splash:
            return "Splash";
        case GameState::BeforePlay:
            return "BeforePlay";
        case GameState::Play:
            return "Play";
        case GameState::Closed:
            return "Closed";
        case GameState::Win:
            return "Win";
        case GameState::Loss:
            return "Loss";
    }
    return "?";
}

GameManager* FindGameManager() {
    auto* object = engine::Engine::Current().Find("GameManager");
    return object ? object->GetComponent<GameManager>() : nullptr;
}

int IndexOf(const GameManager& gm, const StackMain* stack) {
    for (size_t i = 0; i < gm.allStack.size(); ++i)
        if (gm.allStack[i].get() == stack)
            return static_cast<int>(i);
    return -1;
}

ordered_json ButtonState(const engine::Ref<engine::Button>& button) {
    const bool shown = button && button->gameObject()->activeInHierarchy();
    return {{"shown", shown}, {"interactable", shown && button->IsInteractable()}};
}

ordered_json StackDump(const StackMain& stack) {
    ordered_json coins = ordered_json::array();
    for (const auto& coin : stack.stackedCoins)
        if (coin)
            coins.push_back(CoinNoName(coin->coinNo));
    return {{"name", stack.gameObject()->name},
            {"status", StatusName(stack.stackStatus)},
            {"coins", coins},
            {"price", stack.unlockPrice},
            {"gray", stack.haveGrayCoin}};
}

std::string TextOf(const engine::Ref<engine::Text>& text) {
    return text ? text->text : "";
}

ordered_json BoardDump(const GameManager& gm) {
    ordered_json dump;
    ordered_json selected = {{"stack", IndexOf(gm, gm.selectedStack.get())},
                             {"coin", gm.isSelected ? CoinNoName(gm.selectedCoinNo) : ""},
                             {"count", gm.selectedCoinNumber}};
    dump["selected"] = selected;
    ordered_json stacks = ordered_json::array();
    for (const auto& stack : gm.allStack)
        if (stack)
            stacks.push_back(StackDump(*stack));
    dump["stacks"] = stacks;
    ordered_json queue = ordered_json::array();
    for (const auto& stack : gm.stacksForMerge)
        queue.push_back(IndexOf(gm, stack.get()));
    dump["mergeQueue"] = queue;
    dump["buttons"] = {{"deal", ButtonState(gm.dealBtn)},
                       {"merge", ButtonState(gm.mergeBtn)},
                       {"shuffle", ButtonState(gm.shuffleBtn)}};
    dump["dealPrice"] = gm.newDealPrice;
    dump["dealLabel"] = TextOf(gm.dealPriceTxt);
    const bool comboShown = gm.mergeComboTxt && gm.mergeComboTxt->gameObject()->activeInHierarchy();
    dump["combo"] = {{"shown", comboShown}, {"text", TextOf(gm.mergeComboTxt)}};
    dump["rewardMul"] = gm.rewardMul;
    dump["isShuffle"] = gm.isShuffle;
    return dump;
}

ordered_json GoalsDump(const PrograssionMain* progression) {
    ordered_json goals = ordered_json::array();
    if (!progression)
        return goals;
    for (size_t i = 0; i < progression->AllCoinUis.size(); ++i)
        goals.push_back({{"coin", progression->AllCoinUis[i].coinName},
                         {"done", static_cast<int>(i) < progression->nextGoal}});
    return goals;
}

std::string StackCommand(GameHost& host, const ScriptLine& line) {
    long long index;
    if (line.words.size() != 3 || !ParseInt(line.words[2], index))
        return "expected 'tap stack N' with N a board index";
    GameManager* gm = FindGameManager();
    if (!gm)
        return "the scene has no board";
    if (index < 0 || index >= static_cast<long long>(gm->allStack.size()) || !gm->allStack[index])
        return "expected a stack index from 0 to " + std::to_string(gm->allStack.size() - 1);
    std::string problem = host.TapObject(gm->allStack[index]->gameObject());
    if (problem.empty())
        host.Frames(1);
    return problem;
}

std::string PressCommand(GameHost& host, const ScriptLine& line) {
    if (line.words.size() != 2)
        return "expected 'press deal|merge|shuffle'";
    GameManager* gm = FindGameManager();
    if (!gm)
        return "the scene has no board";
    const std::string& which = line.words[1];
    engine::Ref<engine::Button> button = which == "deal"      ? gm->dealBtn
                                         : which == "merge"   ? gm->mergeBtn
                                         : which == "shuffle" ? gm->shuffleBtn
                                                              : engine::Ref<engine::Button>();
    if (which != "deal" && which != "merge" && which != "shuffle")
        return "expected 'press deal|merge|shuffle', not '" + which + "'";
    if (!button)
        return "the board has no " + which + " button";
    std::string problem = host.ClickObject(button->gameObject());
    if (problem.empty())
        host.Frames(1);
    return problem;
}

}  // namespace

ordered_json GameDump() {
    const auto& now = engine::Time::Now();
    ordered_json dump;
    dump["t"] = std::round(now.time * 1e6) / 1e6;
    auto* ui = UiManager::Instance;
    dump["state"] = ui ? StateName(ui->stGame) : "?";
    dump["coins"] = UiManager::TotalCoins();
    dump["counter"] =
        ui && ui->allCanvas.persistent ? TextOf(ui->allCanvas.persistent->coinTxt) : "";
    dump["level"] = LevelManager::LevelIndex();
    GameManager* gm = FindGameManager();
    dump["unlockedCoin"] = gm ? gm->unlockedCoin : 0;
    const PrograssionMain* progression = ui ? ui->prograssionMain.get() : nullptr;
    dump["nextGoal"] = progression ? progression->nextGoal : 0;
    dump["goals"] = GoalsDump(progression);
    if (gm)
        dump.update(BoardDump(*gm));
    return dump;
}

void AddGameCommands(ScriptRunner& runner) {
    GameHost& host = runner.host();
    runner.AddCommand("tap stack", [&host](const ScriptLine& l) { return StackCommand(host, l); });
    runner.AddCommand("press", [&host](const ScriptLine& l) { return PressCommand(host, l); });
    runner.AddCommand("dump", [&runner](const ScriptLine& l) -> std::string {
        if (l.words.size() != 1)
            return "expected 'dump' or 'dump settings'";
        runner.Emit(JsonLine(GameDump()));
        return {};
    });
}
