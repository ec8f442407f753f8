#include <functional>
#include <random>
#include <string>
#include <vector>

#include "App/CommandLine.h"
#include "App/GameHost.h"
#include "App/Headless/GameCommands.h"
#include "App/Headless/JsonLine.h"
#include "App/Headless/ScriptRunner.h"
#include "Engine/UI/Button.h"
#include "Game/Board/GameManager.h"
#include "Game/Stacks/StackMain.h"
#include "Shell/Screens/UiManager.h"

namespace {

// A player that only does what a person could: taps on stacks that take taps, and presses of
// buttons that are shown and interactable. Its choices come from its own generator, seeded from
// the run's seed, so the game's shared generator sees the same calls a person's game would.
class Bot {
  public:
    Bot(GameHost& host, uint64_t seed) : host_(host), rng_(seed ^ 0x5eed'b07ULL) {}

    void Act() {
        auto* ui = UiManager::Instance;
        auto* object = host_.engine().Find("GameManager");
        GameManager* gm = object ? object->GetComponent<GameManager>() : nullptr;
        if (!ui || !gm || ui->stGame != GameState::Play)
            return;
        std::vector<std::function<void()>> moves;
        for (const auto& stack : gm->allStack) {
            if (!stack)
                continue;
            const auto status = stack->stackStatus;
            const bool affordable =
                status == StackStatus::ReadyToOpen && UiManager::TotalCoins() >= stack->unlockPrice;
            if (status == StackStatus::Open || status == StackStatus::Full || affordable) {
                // Taps on stacks are most of a real game; give them more weight.
                // The bot only picks objects that exist, so a press cannot fail.
                for (int i = 0; i < 3; ++i)
                    moves.push_back(
                        [this, s = stack.get()] { (void)host_.TapObject(s->gameObject()); });
            }
        }
        for (const auto* button : {&gm->dealBtn, &gm->mergeBtn, &gm->shuffleBtn})
            if (*button && (*button)->gameObject()->activeInHierarchy() &&
                (*button)->IsInteractable())
                moves.push_back(
                    [this, b = button->get()] { (void)host_.ClickObject(b->gameObject()); });
        if (moves.empty())
            return;
        std::uniform_int_distribution<size_t> pick(0, moves.size() - 1);
        moves[pick(rng_)]();
    }

  private:
    GameHost& host_;
    std::mt19937_64 rng_;
};

constexpr int kFramesBetweenActions = 6;

}  // namespace

int RunBot(ScriptRunner& runner, double seconds) {
    GameHost& host = runner.host();
    Bot bot(host, host.options().seed.value_or(0));
    const double end = host.engine().time().time + seconds;
    while (host.engine().time().time + 1e-6 < end) {
        bot.Act();
        host.Frames(kFramesBetweenActions);
    }
    runner.Emit(JsonLine(GameDump()));
    return 0;
}
