#include "App/Headless/WebCommands.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "App/GameHost.h"
#include "App/Headless/JsonLine.h"
#include "App/Headless/ScriptRunner.h"
#include "Engine/WebView/WebViewService.h"

namespace {

using nlohmann::ordered_json;

// Real seconds a command waits for the page's answer.
constexpr double kAnswerSeconds = 15;
constexpr double kDefaultWaitSeconds = 15;

// What `web open` opened, kept open until the next one; the game's own web views are found
// through the service.
struct WebScriptState {
    std::shared_ptr<engine::WebView> opened;
};

// The web view the commands act on: the newest one open in the current game.
std::shared_ptr<engine::WebView> CurrentView(GameHost& host) {
    auto views = host.engine().GetService<engine::WebViewService>().Views();
    return views.empty() ? nullptr : views.back();
}

// Runs frames until the page answers; false when it did not in time.
bool Evaluate(GameHost& host, engine::WebView& view, const std::string& script,
              engine::WebViewResult& result) {
    // Shared with the handler, which may still be called after a command gave up waiting.
    auto answer = std::make_shared<std::optional<engine::WebViewResult>>();
    view.EvaluateJavaScript(script, [answer](const engine::WebViewResult& r) { *answer = r; });
    host.engine().GetService<engine::WebViewService>().RunFramesUntil(
        [&] { return answer->has_value() || view.closed(); }, kAnswerSeconds);
    if (!answer->has_value())
        return false;
    result = **answer;
    return true;
}

ordered_json ValueOf(const engine::WebViewResult& result) {
    if (!result.Ok())
        return nullptr;
    return ordered_json::parse(result.json, nullptr, false).is_discarded()
               ? ordered_json(result.data)
               : ordered_json::parse(result.json);
}

CommandResult Open(ScriptRunner& runner, WebScriptState& state, const ScriptLine& l) {
    if (l.words.size() != 3)
        return CommandResult::Failed("expected 'web open URL'");
    GameHost& host = runner.host();
    state.opened = host.engine().GetService<engine::WebViewService>().Open();
    state.opened->Load(l.words[2]);
    host.Frames(1);
    return CommandResult::Done();
}

CommandResult Eval(ScriptRunner& runner, const ScriptLine& l) {
    const std::string script = l.RestAfter(2);
    if (script.empty())
        return CommandResult::Failed("expected 'web eval JS'");
    const auto view = CurrentView(runner.host());
    if (!view)
        return CommandResult::Failed("no web view is open");
    engine::WebViewResult result;
    if (!Evaluate(runner.host(), *view, script, result))
        return CommandResult::Failed("the page did not answer within " +
                                     std::to_string(int(kAnswerSeconds)) + " s");
    ordered_json line = {{"web", ValueOf(result)}};
    if (!result.Ok())
        line["error"] = result.data;
    runner.Emit(JsonLine(line));
    return CommandResult::Done();
}

CommandResult Click(ScriptRunner& runner, const ScriptLine& l) {
    const std::string selector = l.RestAfter(2);
    if (selector.empty())
        return CommandResult::Failed("expected 'web click SELECTOR'");
    const auto view = CurrentView(runner.host());
    if (!view)
        return CommandResult::Failed("no web view is open");
    const std::string script = "(() => { const e = document.querySelector(" +
                               nlohmann::json(selector).dump() +
                               "); if (!e) return null; e.scrollIntoView({block: 'center'}); "
                               "const r = e.getBoundingClientRect(); return [r.x + r.width / 2, "
                               "r.y + r.height / 2]; })()";
    engine::WebViewResult result;
    if (!Evaluate(runner.host(), *view, script, result))
        return CommandResult::Failed("the page did not answer within " +
                                     std::to_string(int(kAnswerSeconds)) + " s");
    const ordered_json centre = ValueOf(result);
    if (!centre.is_array() || centre.size() != 2 || !centre[0].is_number())
        return CommandResult::Failed("no element in the page matches '" + selector + "'");
    runner.host().TapScreen(view->PageToScreen(centre[0].get<float>(), centre[1].get<float>()));
    runner.host().Frames(1);
    // What the press did in the page is there for the next command to see.
    runner.host().engine().GetService<engine::WebViewService>().RunFramesUntil(
        [&] { return !view->InputPending(); }, kAnswerSeconds);
    return CommandResult::Done();
}

CommandResult Url(ScriptRunner& runner, const ScriptLine& l) {
    if (l.words.size() != 2)
        return CommandResult::Failed("expected 'web url'");
    const auto view = CurrentView(runner.host());
    runner.Emit(JsonLine({{"url", view ? view->Url() : std::string()}}));
    return CommandResult::Done();
}

CommandResult WaitUrl(ScriptRunner& runner, const ScriptLine& l) {
    double seconds = kDefaultWaitSeconds;
    if (l.words.size() < 3 || l.words.size() > 4 ||
        (l.words.size() == 4 && (!ParseDouble(l.words[3], seconds) || seconds < 0)))
        return CommandResult::Failed(
            "expected 'web wait-url TEXT [S]' with S seconds of real time");
    const std::string& text = l.words[2];
    GameHost& host = runner.host();
    // The address changes when the new document arrives; the command also waits for that
    // document to finish loading, so the next command sees the page whole. A checkout may close
    // its view as soon as the address shows its end: a view gone after showing the text counts.
    std::string lastSeen;
    auto arrived = [&] {
        const auto view = CurrentView(host);
        if (!view)
            return lastSeen.find(text) != std::string::npos;
        lastSeen = view->Url();
        return lastSeen.find(text) != std::string::npos && !view->loading();
    };
    host.engine().GetService<engine::WebViewService>().RunFramesUntil(arrived, seconds);
    arrived();
    const bool matched = lastSeen.find(text) != std::string::npos;
    runner.Emit(JsonLine({{"url", lastSeen}, {"matched", matched}}));
    return CommandResult::Done();
}

}  // namespace

void AddWebCommands(ScriptRunner& runner) {
    auto state = std::make_shared<WebScriptState>();
    runner.AddCommand("web open",
                      [&runner, state](const ScriptLine& l) { return Open(runner, *state, l); });
    runner.AddCommand("web eval", [&runner](const ScriptLine& l) { return Eval(runner, l); });
    runner.AddCommand("web click", [&runner](const ScriptLine& l) { return Click(runner, l); });
    runner.AddCommand("web url", [&runner](const ScriptLine& l) { return Url(runner, l); });
    runner.AddCommand("web wait-url",
                      [&runner](const ScriptLine& l) { return WaitUrl(runner, l); });
}

bool WebViewsBusy() {
    auto* engine = engine::Engine::TryCurrent();
    return engine && engine->GetService<engine::WebViewService>().Busy();
}
