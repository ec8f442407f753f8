#include "App/Headless/NetCommands.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "App/GameHost.h"
#include "App/Headless/ScriptRunner.h"
#include "App/Headless/WebCommands.h"
#include "Engine/Core/Time.h"
#include "Engine/Http/HttpService.h"
#include "Engine/WebView/WebViewService.h"
#include "Net/NetActivity.h"
#include "Net/RequestRegistry.h"

namespace {

constexpr double kDefaultSettleSeconds = 30;

bool NetworkBusy(engine::Engine& engine) {
    return NetActivity::Of(engine).Busy() ||
           engine.GetService<engine::HttpService>().client().InFlight() > 0 || WebViewsBusy();
}

CommandResult Send(ScriptRunner& runner, const ScriptLine& line) {
    if (line.words.size() < 2)
        return CommandResult::Failed("expected 'send CLASS [ARG...]'");
    const std::vector<std::string> args(line.words.begin() + 2, line.words.end());
    // An empty text means the request was started. The callback refers to the runner, which must
    // outlive the request.
    std::string problem = RequestRegistry::Start(
        line.words[1], args, [&runner](const std::string& json) { runner.Emit(json); });
    return problem.empty() ? CommandResult::Done() : CommandResult::Failed(std::move(problem));
}

using Clock = std::chrono::steady_clock;

// While a script waits on the network, game time runs no faster than real time: a retry meant
// a second later goes out a second later, and a timestamp drawn from the game's wall clock stays
// near the one a server checks it against. Frames that have caught up sleep off the difference.
class RealTimePace {
  public:
    RealTimePace() : realStart_(Clock::now()), start_(engine::Time::Now()) {}
    void Keep() const {
        const engine::Time& now = engine::Time::Now();
        const double game = std::max(now.time - start_.time,
                                     now.realtimeSinceStartup - start_.realtimeSinceStartup);
        const std::chrono::duration<double> ahead =
            std::chrono::duration<double>(game) - (Clock::now() - realStart_);
        if (ahead.count() > 0)
            std::this_thread::sleep_for(ahead);
    }

  private:
    Clock::time_point realStart_;
    engine::Time start_;
};

CommandResult Settle(ScriptRunner& runner, const ScriptLine& line) {
    double limit = kDefaultSettleSeconds;
    if (line.words.size() > 2 || (line.words.size() == 2 && !ParseDouble(line.words[1], limit)) ||
        limit < 0)
        return CommandResult::Failed("expected 'settle [S]' with S seconds of real time");
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(limit));
    engine::Engine& engine = runner.host().engine();
    long long frames = 0;
    bool settled = !NetworkBusy(engine);
    const RealTimePace pace;
    while (!settled && Clock::now() < deadline) {
        runner.host().Frames(1);
        ++frames;
        // A page loads in real time: the game's clock need not race ahead meanwhile.
        if (WebViewsBusy())
            engine.GetService<engine::WebViewService>().WaitForBrowser(2);
        pace.Keep();
        settled = !NetworkBusy(engine);
    }
    nlohmann::ordered_json out;
    out["settle"] = settled;
    out["frames"] = frames;
    runner.Emit(out.dump());
    return CommandResult::Done();
}

}  // namespace

void AddNetCommands(ScriptRunner& runner) {
    runner.AddCommand("send", [&runner](const ScriptLine& l) { return Send(runner, l); });
    runner.AddCommand("settle", [&runner](const ScriptLine& l) { return Settle(runner, l); });
}
