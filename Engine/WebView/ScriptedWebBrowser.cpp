/*
 * Scripted pages run on a step counter instead of a network. Loads, scripts and close requests are
 * queued with the step they fall due in; ScriptedWebBrowser::Pump advances the counter and has the
 * open pages hand their due entries to their sinks. The sink is never called from inside the
 * request itself, so game code meets the delays of a real page. Pages hold a reference to the
 * browser and list themselves in it, so it must outlive them.
 */
#include "Engine/WebView/ScriptedWebBrowser.h"

#include <algorithm>

#include "Engine/WebView/NavigationRule.h"

namespace engine {

ScriptedWebPage::ScriptedWebPage(ScriptedWebBrowser& browser, WebPageSink& sink)
    : browser_(browser), sink_(&sink) {
    browser_.pages_.push_back(this);
}

ScriptedWebPage::~ScriptedWebPage() {
    Close();
}

// A second call does nothing, which the destructor relies on after an explicit Close. Clearing
// sink_ also ends a Pump still under way up the stack.
void ScriptedWebPage::Close() {
    if (closed)
        return;
    closed = true;
    sink_ = nullptr;
    due_.clear();
    std::erase(browser_.pages_, this);
}

void ScriptedWebPage::Load(const std::string& url) {
    loads.push_back(url);
    Go(url, true);
}

void ScriptedWebPage::Navigate(const std::string& url) {
    const std::string problem = NavigationRule::Refusal(url);
    if (problem.empty()) {
        Go(url, true);
        return;
    }
    if (!closed)
        due_.push_back({browser_.step_ + 1,
                        {WebPageEvent::Kind::Refused, url, 0, "refused: " + problem},
                        {},
                        {},
                        false});
}

void ScriptedWebPage::Go(const std::string& url, bool remember) {
    if (closed)
        return;
    if (remember)
        history_.push_back(url);
    const auto known = browser_.statuses.find(url);
    const int status = known == browser_.statuses.end() ? 200 : known->second;
    const uint64_t next = browser_.step_ + 1;
    // Asked at step 4, Started falls due at 5 and Finished at 6; with status 0 an Error is queued
    // ahead of Finished for step 6.
    due_.push_back({next, {WebPageEvent::Kind::Started, url, 0, ""}, {}, {}, false});
    if (status == 0)
        due_.push_back({next + 1, {WebPageEvent::Kind::Error, url, 0, "no answer"}, {}, {}, false});
    due_.push_back({next + 1, {WebPageEvent::Kind::Finished, url, status, ""}, {}, {}, false});
}

WebViewResult ScriptedWebPage::Answer(const std::string& script, std::string identifier) const {
    WebViewResult result{WebViewResult::kOk, "", "", "null"};
    // The evaluator runs when the script is asked for, so it sees the address of that moment, not
    // of delivery. Its identifier is replaced by the page's own count, "1" or "script-1" for the
    // first.
    if (browser_.evaluator)
        result = browser_.evaluator(url_, script);
    result.identifier = std::move(identifier);
    return result;
}

void ScriptedWebPage::Evaluate(const std::string& script, WebViewResultHandler done) {
    if (closed)
        return;
    evaluated.push_back(script);
    due_.push_back({browser_.step_ + 1,
                    {},
                    std::move(done),
                    Answer(script, std::to_string(evaluated.size())),
                    true});
}

void ScriptedWebPage::AddScript(const std::string& script, WebViewResultHandler done) {
    if (closed)
        return;
    added.push_back(script);
    due_.push_back({browser_.step_ + 1,
                    {},
                    std::move(done),
                    Answer(script, "script-" + std::to_string(added.size())),
                    true});
}

void ScriptedWebPage::GoBack() {
    ++backs;
    if (history_.size() < 2)
        return;
    // After a and then b, b is dropped and a loaded again; it is not remembered because it is
    // already the last entry.
    history_.pop_back();
    Go(history_.back(), false);
}

void ScriptedWebPage::Stop() {
    ++stops;
    // A load stopped halfway finishes where it is.
    const auto started = std::find_if(due_.begin(), due_.end(), [](const Due& d) {
        return !d.isResult && d.event.kind == WebPageEvent::Kind::Finished;
    });
    if (started != due_.end())
        started->step = browser_.step_ + 1;
}

void ScriptedWebPage::RequestClose() {
    if (!closed)
        due_.push_back(
            {browser_.step_ + 1, {WebPageEvent::Kind::CloseRequested, url_, 0, ""}, {}, {}, false});
}

void ScriptedWebPage::ShowPicture(Picture picture) {
    picture_ = std::make_shared<const Picture>(std::move(picture));
    ++pictureVersion_;
}

void ScriptedWebPage::Pump(uint64_t step) {
    std::vector<Due> now;
    auto split = std::stable_partition(due_.begin(), due_.end(),
                                       [step](const Due& d) { return d.step <= step; });
    // Due entries leave the queue, in order, before the sink is called, since a sink may queue
    // more or close the page.
    std::move(due_.begin(), split, std::back_inserter(now));
    due_.erase(due_.begin(), split);
    for (Due& d : now) {
        if (!sink_)
            return;
        if (d.isResult) {
            sink_->OnResult(std::move(d.handler), std::move(d.result));
            continue;
        }
        if (d.event.kind == WebPageEvent::Kind::Started)
            url_ = d.event.url;
        sink_->OnPageEvent(d.event);
    }
}

std::unique_ptr<WebPage> ScriptedWebBrowser::OpenPage(WebPageSink& sink) {
    if (!available)
        return nullptr;
    return std::make_unique<ScriptedWebPage>(*this, sink);
}

void ScriptedWebBrowser::Pump() {
    ++step_;
    // A copy, because sinks may open or close pages meanwhile; the lookup skips a closed page
    // without touching its pointer, and a new page waits for the next step.
    const std::vector<ScriptedWebPage*> pages = pages_;
    for (ScriptedWebPage* page : pages)
        if (std::find(pages_.begin(), pages_.end(), page) != pages_.end())
            page->Pump(step_);
}

bool ScriptedWebBrowser::Busy() const {
    return std::any_of(pages_.begin(), pages_.end(),
                       [](const ScriptedWebPage* p) { return p->Busy(); });
}

}  // namespace engine
