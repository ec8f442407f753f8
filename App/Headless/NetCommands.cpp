/*
 * Starts backend requests from a script and waits for them to finish. A send only starts the
 * request; its reply is printed from a callback, so a script normally follows it with a settle,
 * which runs frames until the network is quiet or time is up.
 */
#include "App/Headless/NetCommands.h"

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "App/GameHost.h"
#include "App/Headless/ScriptRunner.h"
#include "App/Headless/WebCommands.h"
#include "Engine/Http/HttpService.h"
#include "Engine/WebView/WebViewService.h"
#include "Net/Api/ApiCatalogue.h"
#include "Net/NetActivity.h"
#include "Net/PayCenter/PayCenterCatalogue.h"
#include "Net/RequestRegistry.h"

namespace {

constexpr double kDefaultSettleSeconds = 30;

// Any one of the three sources is enough to count as busy.
bool NetworkBusy(engine::Engine& engine) {
    return NetActivity::Busy() ||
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

CommandResult Settle(ScriptRunner& runner, const ScriptLine& line) {
    double limit = kDefaultSettleSeconds;
    if (line.words.size() > 2 || (line.words.size() == 2 && !ParseDouble(line.words[1], limit)) ||
        limit < 0)
        return CommandResult::Failed("expected 'settle [S]' with S seconds of real time");
    using Clock = std::chrono::steady_clock;
    // The limit may be a fraction, such as 0.5, so it is cast to the clock's own ticks.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(limit));
    engine::Engine& engine = runner.host().engine();
    long long frames = 0;
    // Tested before the loop, so an idle network reports 0 frames, and 'settle 0' only reports the
    // state.
    bool settled = !NetworkBusy(engine);
    while (!settled && Clock::now() < deadline) {
        runner.host().Frames(1);
        ++frames;
        // A page loads in real time: the game's clock need not race ahead meanwhile.
        if (WebViewsBusy())
            engine.GetService<engine::WebViewService>().WaitForBrowser(2);
        settled = !NetworkBusy(engine);
    }
    // Running out of time is no failure: the line prints "settle" as false and the script goes on.
    nlohmann::ordered_json out;
    out["settle"] = settled;
    out["frames"] = frames;
    runner.Emit(out.dump());
    return CommandResult::Done();
}

}  // namespace

void AddNetCommands(ScriptRunner& runner) {
    // Fills the request registry from both catalogues before a script can run 'send'.
    ApiCatalogue::RegisterRequests();
    PayCenterCatalogue::RegisterRequests();
    runner.AddCommand("send", [&runner](const ScriptLine& l) { return Send(runner, l); });
    runner.AddCommand("settle", [&runner](const ScriptLine& l) { return Settle(runner, l); });
}
