/*
 * Gives scripts their game commands and builds the JSON dump of the game's state. AddGameCommands
 * registers the commands; those that tap or press check their words, find the target in the live
 * scene, queue a press through GameHost and let FrameIfFine run one frame, so the press is handled
 * before the command returns. GameDump gathers the board, goals, shell, checkout and orders into
 * one object. Scene parts are looked up again at each use instead of being kept, because a
 * relaunch replaces the engine and its scene.
 */
#include "App/Headless/GameCommands.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "App/GameHost.h"
#include "App/Headless/CheckoutCommands.h"
#include "App/Headless/JsonLine.h"
#include "App/Headless/ScriptRunner.h"
#include "Deposit/Journal/PendingOrderJournal.h"
#include "Deposit/Panels/WaittingUI.h"
#include "Engine/Core/Engine.h"
#include "Engine/Platform/Platform.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"
#include "Game/AdStack/AdsMain.h"
#include "Game/Board/GameManager.h"
#include "Game/Levels/LevelManager.h"
#include "Game/Levels/PrograssionMain.h"
#include "Game/Stacks/StackMain.h"
#include "Net/Config/FunctionDefine.h"
#include "Shell/Feedback/AudioManager.h"
#include "Shell/Screens/PersistentCanvas.h"
#include "Shell/Screens/SceneRefs.h"
#include "Shell/Screens/UiManager.h"
#include "Shell/Tutorial/TutorialMain.h"
#include "Util/CheckConnection.h"
#include "Util/GameSessionCounter.h"

namespace {

using nlohmann::ordered_json;

// The switch has no default, so compilers that check enum switches can point out a status added
// without a name. A value outside the enum falls through to "?".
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

// Works like StatusName: no default in the switch, and "?" for a value outside the enum. GameDump
// also writes "?" when there is no UiManager.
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

// Null when the scene has no such object or the object lacks the component. A test scene may have
// no board, so callers must check.
GameManager* FindGameManager() {
    auto* object = engine::Engine::Current().Find("GameManager");
    return object ? object->GetComponent<GameManager>() : nullptr;
}

// Compares pointers, so the result is the stack's slot in allStack, the same number "tap stack N"
// takes. It is -1 when no slot matches.
int IndexOf(const GameManager& gm, const StackMain* stack) {
    for (size_t i = 0; i < gm.allStack.size(); ++i)
        if (gm.allStack[i].get() == stack)
            return static_cast<int>(i);
    return -1;
}

ordered_json ButtonState(const engine::Ref<engine::Button>& button) {
    // shown also guards the call to IsInteractable on the next line: an empty reference gives
    // false for both, and a hidden button is reported as not interactable whatever its own state.
    const bool shown = button && button->gameObject()->activeInHierarchy();
    return {{"shown", shown}, {"interactable", shown && button->IsInteractable()}};
}

ordered_json StackDump(const StackMain& stack) {
    // Coins keep the order of stackedCoins. Empty references are skipped, so the array can be
    // shorter than that list.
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

// An unset reference reads as empty text, so the dump keeps its key either way.
std::string TextOf(const engine::Ref<engine::Text>& text) {
    return text ? text->text : "";
}

ordered_json BoardDump(const GameManager& gm) {
    ordered_json dump;
    // The coin name is written only while isSelected holds, so a leftover selectedCoinNo doesn't
    // show. The stack and the count go out as they stand.
    ordered_json selected = {{"stack", IndexOf(gm, gm.selectedStack.get())},
                             {"coin", gm.isSelected ? CoinNoName(gm.selectedCoinNo) : ""},
                             {"count", gm.selectedCoinNumber}};
    dump["selected"] = selected;
    // Empty slots are left out here, while selected and mergeQueue give slots of allStack. With
    // slots 0 and 2 filled and 1 empty, the second entry of this array is the stack those call 2.
    ordered_json stacks = ordered_json::array();
    for (const auto& stack : gm.allStack)
        if (stack)
            stacks.push_back(StackDump(*stack));
    dump["stacks"] = stacks;
    // Keeps the order of stacksForMerge and writes each stack as its board index, or -1 if it is
    // not in allStack.
    ordered_json queue = ordered_json::array();
    for (const auto& stack : gm.stacksForMerge)
        queue.push_back(IndexOf(gm, stack.get()));
    dump["mergeQueue"] = queue;
    dump["buttons"] = {{"deal", ButtonState(gm.dealBtn)},
                       {"merge", ButtonState(gm.mergeBtn)},
                       {"shuffle", ButtonState(gm.shuffleBtn)}};
    dump["dealPrice"] = gm.newDealPrice;
    dump["dealLabel"] = TextOf(gm.dealPriceTxt);
    // The text is dumped even while the label is hidden, so read it together with shown.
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
    // nextGoal splits the list: goals before it are done. With four goals and nextGoal 2, the
    // first two are true and the last two false.
    for (size_t i = 0; i < progression->AllCoinUis.size(); ++i)
        goals.push_back({{"coin", progression->AllCoinUis[i].coinName},
                         {"done", static_cast<int>(i) < progression->nextGoal}});
    return goals;
}

CommandResult StackCommand(GameHost& host, const ScriptLine& line) {
    long long index;
    // words holds the command's own words too: "tap stack 3" has three, and the index is words[2].
    if (line.words.size() != 3 || !ParseInt(line.words[2], index))
        return CommandResult::Failed("expected 'tap stack N' with N a board index");
    GameManager* gm = FindGameManager();
    if (!gm)
        return CommandResult::Failed("the scene has no board");
    // The bounds are tested before the slot is read, on the wide signed value, so a negative or
    // huge number can't become a valid index through a cast. An empty slot in range gets the same
    // message.
    if (index < 0 || index >= static_cast<long long>(gm->allStack.size()) || !gm->allStack[index])
        return CommandResult::Failed("expected a stack index from 0 to " +
                                     std::to_string(gm->allStack.size() - 1));
    // TapObject only queues the press; FrameIfFine runs the frame that handles it, or passes a
    // failure on without one. Done means the press was sent, not that the stack accepted it.
    return host.FrameIfFine(host.TapObject(gm->allStack[index]->gameObject()));
}

// The shell's buttons, by the names scripts use for them.
const std::map<std::string, std::string>& ShellButtons() {
    // Built on the first call and shared afterwards. The paths must match the object names in the
    // scene; a mismatch shows up only when the command runs, as Click's "no object at path"
    // failure.
    static const std::map<std::string, std::string> buttons = {
        {"settings", "Canvas/Play/SettingsBtn"},
        {"settings-play", "ShellCanvas/Settings/Panel/PlayBtn"},
        {"sound", "ShellCanvas/Settings/Panel/SoundBtn"},
        {"vibrate", "ShellCanvas/Settings/Panel/VibrateBtn"},
        {"double-reward", "Canvas/Play/DoubleRewardBtn"},
        {"coin-gift", "Canvas/Play/CoinGiftBtn"},
        {"paid-shuffle", "Canvas/Play/ShuffleAdBtn"},
        {"deal-gift", "Canvas/Play/DealGiftBtn"},
    };
    return buttons;
}

// The names are written out by hand. Keep them in step with ShellButtons and the three board
// buttons in PressCommand when adding or renaming one.
constexpr const char* kPressUsage =
    "expected 'press deal|merge|shuffle|settings|settings-play|sound|vibrate|double-reward|"
    "coin-gift|paid-shuffle|deal-gift'";

CommandResult PressCommand(GameHost& host, const ScriptLine& line) {
    if (line.words.size() != 2)
        return CommandResult::Failed(kPressUsage);
    // Shell buttons come first and need no GameManager, so they can be pressed in a scene without
    // a board.
    if (auto it = ShellButtons().find(line.words[1]); it != ShellButtons().end()) {
        return host.FrameIfFine(host.Click(it->second));
    }
    GameManager* gm = FindGameManager();
    if (!gm)
        return CommandResult::Failed("the scene has no board");
    const std::string& which = line.words[1];
    // An unknown name leaves button empty, just as a missing board button does. The name is
    // therefore tested before the reference; the other way round, a typo would be reported as a
    // button the board lacks.
    engine::Ref<engine::Button> button = which == "deal"      ? gm->dealBtn
                                         : which == "merge"   ? gm->mergeBtn
                                         : which == "shuffle" ? gm->shuffleBtn
                                                              : engine::Ref<engine::Button>();
    if (which != "deal" && which != "merge" && which != "shuffle")
        return CommandResult::Failed(std::string(kPressUsage) + ", not '" + which + "'");
    if (!button)
        return CommandResult::Failed("the board has no " + which + " button");
    return host.FrameIfFine(host.ClickObject(button->gameObject()));
}

// The board index of the stack that has the ad role now, or -1 when the level has none left.
int CurrentAdStack(const AdsMain* ads, const GameManager* gm) {
    // There are two steps of indexing: curAdsStack picks an entry of adsStacks, and that entry is
    // the board index. With adsStacks {4, 7}, curAdsStack 1 gives stack 7 on a board of at least
    // 8, and curAdsStack 2 gives -1. The null tests must stay first, since the rest reads through
    // ads.
    if (!ads || !gm || ads->curAdsStack < 0 ||
        ads->curAdsStack >= static_cast<int>(ads->adsStacks.size()))
        return -1;
    const int board = ads->adsStacks[static_cast<size_t>(ads->curAdsStack)];
    return board >= 0 && board < static_cast<int>(gm->allStack.size()) ? board : -1;
}

CommandResult AdStackCommand(GameHost& host, const ScriptLine& line) {
    if (line.words.size() != 2)
        return CommandResult::Failed("expected 'tap adstack'");
    AdsMain* ads = SceneRef(&UiManager::adsMain);
    GameManager* gm = FindGameManager();
    // A missing AdsMain or board also comes back as -1, so past the next check gm is not null and
    // index lies within allStack.
    const int index = CurrentAdStack(ads, gm);
    if (index < 0)
        return CommandResult::Failed("there is no ad stack now");
    return host.FrameIfFine(host.TapObject(gm->allStack[static_cast<size_t>(index)]->gameObject()));
}

CommandResult FocusCommand(GameHost& host, const ScriptLine& line) {
    if (line.words.size() != 2 || (line.words[1] != "on" && line.words[1] != "off"))
        return CommandResult::Failed("expected 'focus on|off'");
    engine::Platform::Current().SetFocus(line.words[1] == "on");
    // One frame follows the change, so per-frame work sees the new focus before the next script
    // command.
    host.Frames(1);
    return CommandResult::Done();
}

bool Shown(const engine::Ref<engine::GameObject>& object) {
    return object && object->activeInHierarchy();
}

// gm may be null: it is only passed on to CurrentAdStack, which then gives -1. The other parts are
// tested one by one, so a scene with only some of them still dumps.
ordered_json ShellDump(const GameManager* gm) {
    ordered_json dump;
    TutorialMain* tutorial = SceneRef(&UiManager::tutorialMain);
    dump["tutorial"] = {{"done", tutorial && tutorial->tutoDone},
                        {"step", tutorial ? tutorial->tutoReach : 0},
                        {"panel", tutorial && Shown(tutorial->tutoPanel)},
                        {"text", tutorial ? TextOf(tutorial->tutoTxt) : ""}};
    dump["noCoinHint"] = tutorial && tutorial->noCoinTutoOn;
    dump["sound"] = AudioManager::IsSoundOn();
    dump["vibrate"] = AudioManager::IsVibrateOn();
    AdsMain* ads = SceneRef(&UiManager::adsMain);
    dump["adStack"] = CurrentAdStack(ads, gm);
    // renting implies that ads is set, which is why the text below can read ads->adsStack without
    // testing ads again.
    const bool renting = ads && ads->isRentStack;
    dump["rent"] = {{"running", renting},
                    {"text", renting && ads->adsStack ? TextOf(ads->adsStack->adsRentTxt) : ""}};
    dump["double"] = {{"running", ads && ads->isDoubleReward},
                      {"text", ads ? TextOf(ads->rewSecText) : ""},
                      {"fill", ads && ads->fillBar ? ads->fillBar->fillAmount : 0.0f}};
    dump["userId"] = FunctionDefine::Instance ? FunctionDefine::Instance->userId : 0;
    dump["gameCounter"] =
        GameSessionCounter::instance ? GameSessionCounter::instance->gameCounterMain : 0;
    // Without the object or its component, offline is false: it reports that the dialog is
    // visible, not the state of the network.
    auto* checkObject = engine::Engine::Current().Find("CheckConnection");
    auto* check = checkObject ? checkObject->GetComponent<CheckConnection>() : nullptr;
    dump["offline"] = check && Shown(check->NoInternetDialog);
    dump["bridge"] = engine::AndroidBridge::Current().TakeCalls();
    // The empty vector is spelled out so that both branches have the same type; it dumps as [].
    dump["waiting"] =
        WaittingUI::Instance ? WaittingUI::Instance->VisibleNames() : std::vector<std::string>{};
    return dump;
}

// Lists orders as the journal returns them, with just the fields named here, so a new field of
// PendingOrder appears in dumps only once it is added to this list.
ordered_json OrdersDump() {
    ordered_json orders = ordered_json::array();
    for (const PendingOrder& order : PendingOrderJournal::Instance().Orders())
        orders.push_back({{"ref", order.ref},
                          {"path", order.path},
                          {"order_id", order.order_id},
                          {"order_no", order.order_no},
                          {"pack", order.pack.id},
                          {"state", order.state}});
    return orders;
}

}  // namespace

// ordered_json keeps keys in the order they are inserted, so the order of these statements is the
// order in the output line.
ordered_json GameDump() {
    const auto& now = engine::Time::Now();
    ordered_json dump;
    // Rounded to microseconds so that accumulated floating-point noise stays out of the dump: 1/60
    // s is written as 0.016667.
    dump["t"] = std::round(now.time * 1e6) / 1e6;
    auto* ui = UiManager::Instance;
    dump["state"] = ui ? StateName(ui->stGame) : "?";
    dump["coins"] = UiManager::TotalCoins();
    dump["counter"] =
        ui && ui->allCanvas.persistent ? TextOf(ui->allCanvas.persistent->coinTxt) : "";
    dump["level"] = LevelManager::LevelIndex();
    GameManager* gm = FindGameManager();
    dump["unlockedCoin"] = gm ? gm->unlockedCoin : 0;
    const PrograssionMain* progression = SceneRef(&UiManager::prograssionMain);
    dump["nextGoal"] = progression ? progression->nextGoal : 0;
    dump["goals"] = GoalsDump(progression);
    // update merges the board's keys into the top level instead of nesting them, and a key used
    // twice keeps the later value, so names must differ between the parts. Without a board, keys
    // such as stacks and buttons are absent, not empty.
    if (gm)
        dump.update(BoardDump(*gm));
    dump.update(ShellDump(gm));
    dump["checkout"] = CheckoutDump();
    dump["orders"] = OrdersDump();
    return dump;
}

// The lambdas hold the runner and its host by reference, so both must live as long as the commands
// can be called. They capture no engine or scene object, which a relaunch would leave dangling.
void AddGameCommands(ScriptRunner& runner) {
    GameHost& host = runner.host();
    runner.AddCommand("tap stack", [&host](const ScriptLine& l) { return StackCommand(host, l); });
    runner.AddCommand("press", [&host](const ScriptLine& l) { return PressCommand(host, l); });
    runner.AddCommand("tap adstack",
                      [&host](const ScriptLine& l) { return AdStackCommand(host, l); });
    runner.AddCommand("focus", [&host](const ScriptLine& l) { return FocusCommand(host, l); });
    runner.AddCommand("dump", [&runner](const ScriptLine& l) {
        // words counts "dump" itself, so a further word reaching this handler is refused instead
        // of ignored.
        if (l.words.size() != 1)
            return CommandResult::Failed("expected 'dump' or 'dump settings'");
        runner.Emit(JsonLine(GameDump()));
        return CommandResult::Done();
    });
}
