#include "Engine/Http/HttpClient.h"

#include <algorithm>
#include <exception>
#include <string>

#include "Engine/Core/GuardedCall.h"
#include "Engine/Core/Log.h"
#include "Engine/Http/CurlLibrary.h"
#include "Engine/Http/HttpMulti.h"
#include "Engine/Http/HttpRequestCheck.h"
#include "Engine/Http/HttpUrl.h"

namespace engine {
namespace {

// Final states of delivered exchanges stay queryable for a while, without growing forever.
constexpr size_t kRememberedStates = 1024;
// The worker wakes on its own this often even when nothing is due; Wake cuts it short.
constexpr int kIdleWaitMilliseconds = 1000;

void InitialiseLibcurlOnce() {
    static const CURLcode result = Curl().global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK)
        Log::Error(std::string("HTTP: libcurl failed to initialise: ") +
                   Curl().easy_strerror(result));
}

HttpResponse Failure(HttpState state, std::string errorText) {
    HttpResponse response;
    response.state = state;
    response.errorText = std::move(errorText);
    return response;
}

bool HasOwner(const std::weak_ptr<void>& owner) {
    // An expired owner and no owner both report expired(); only ownership tells them apart.
    const std::weak_ptr<void> none;
    // An expired pointer still refers to its control block and so orders differently from an empty
    // one.
    return owner.owner_before(none) || none.owner_before(owner);
}

// Method names and error texts can come from hostile input; one outcome stays one log line.
std::string OneLine(std::string text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
    // would turn into question marks.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
    return text;
}

// Method, URL without query and the outcome: never bodies, headers or query values.
void LogOutcome(const std::string& description, const HttpResponse& response) {
    if (response.state == HttpState::Aborted || response.Succeeded())
        return;
    // A GET answered with 404 ends as "-> Finished 404 Not Found"; a failure without a status code
    // shows its state and error text.
    std::string line = "HTTP " + description + " -> " + std::string(ToString(response.state));
    if (response.statusCode != 0)
        line += " " + std::to_string(response.statusCode);
    if (response.state == HttpState::Finished && !response.statusText.empty())
        line += " " + response.statusText;
    if (!response.errorText.empty())
        line += ": " + response.errorText;
    Log::Warning(OneLine(std::move(line)));
}

std::string Describe(const HttpRequest& request) {
    return request.method + " " + HttpUrl::Redacted(request.url);
}

}  // namespace

HttpClient::HttpClient() {
    InitialiseLibcurlOnce();
    multi_ = std::make_unique<HttpMulti>();
    worker_ = std::thread([this] { RunWorker(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Cuts the worker's poll short, so the join need not sit out the idle wait; the next pass sees
    // stopping_ and starts nothing more.
    multi_->Wake();
    worker_.join();
    // The multi handle's destructor takes whatever is still on the wire off it.
    multi_.reset();
}

HttpRequestId HttpClient::Send(HttpRequest request, Callback onDone, std::weak_ptr<void> owner) {
    std::optional<HttpUrl> url;
    const std::string problem = HttpRequestCheck(request, url);
    if (!problem.empty())
        LogOutcome(Describe(request), Failure(HttpState::Error, problem));
    HttpRequestId id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        const bool hasOwner = HasOwner(owner);
        waiters_[id] = Waiter{std::move(onDone), std::move(owner), hasOwner};
        if (!problem.empty()) {
            PublishLocked(id, Failure(HttpState::Error, problem));
            return id;
        }
        states_[id] = HttpState::Queued;
        queued_.push_back(Job{id, std::move(request), std::move(*url)});
    }
    multi_->Wake();
    return id;
}

void HttpClient::Abort(HttpRequestId id) {
    {
        std::lock_guard lock(mutex_);
        const auto state = states_.find(id);
        if (state == states_.end() || IsFinal(state->second))
            return;
        // A job still in queued_ can be ended here. Once the worker has taken it, only that thread
        // may lift it off the multi handle, so the id is passed on.
        const auto job = std::find_if(queued_.begin(), queued_.end(),
                                      [&](const Job& queued) { return queued.id == id; });
        if (job != queued_.end()) {
            queued_.erase(job);
            PublishLocked(id, Failure(HttpState::Aborted, "aborted"));
            return;
        }
        aborts_.push_back(id);
    }
    multi_->Wake();
}

HttpState HttpClient::StateOf(HttpRequestId id) const {
    std::lock_guard lock(mutex_);
    const auto state = states_.find(id);
    return state == states_.end() ? HttpState::Initial : state->second;
}

size_t HttpClient::InFlight() const {
    std::lock_guard lock(mutex_);
    return waiters_.size();
}

void HttpClient::Deliver() {
    // Called every frame, mostly with nothing ready: the flag answers that without the lock, so
    // the main thread never stands in the worker's way while it publishes. A callback calling
    // Deliver would run later completions ahead of earlier ones.
    if (!readyWaiting_.load(std::memory_order_acquire) || delivering_.exchange(true))
        return;
    std::vector<Ready> ready;
    try {
        ready = TakeReady();
    } catch (const std::exception& error) {
        Log::Error(std::string("HTTP: could not collect completions: ") + error.what());
    }
    for (Ready& one : ready)
        Invoke(one);
    // Released before `ready` dies: a dying callback may call back into the client.
    delivering_.store(false);
}

std::vector<HttpClient::Ready> HttpClient::TakeReady() {
    std::vector<Ready> ready;
    std::lock_guard lock(mutex_);
    // Reserved first: nothing that can throw comes between taking the list and handing it on.
    ready.reserve(finished_.size());
    // The list is swapped out whole: the worker publishes into the emptied twin at once.
    taking_.clear();
    taking_.swap(finished_);
    readyWaiting_.store(false, std::memory_order_relaxed);
    for (Completion& completion : taking_) {
        auto waiter = waiters_.extract(completion.id);
        if (!waiter.empty())
            ready.push_back(Ready{std::move(waiter.mapped()), std::move(completion.response)});
        Remember(completion.id);
    }
    return ready;
}

void HttpClient::Remember(HttpRequestId id) {
    delivered_.push_back(id);
    // With 1024 ids remembered, the next delivery drops the state of the oldest, for which StateOf
    // then answers Initial.
    if (delivered_.size() <= kRememberedStates)
        return;
    states_.erase(delivered_.front());
    delivered_.pop_front();
}

void HttpClient::Invoke(Ready& ready) {
    // Holding the owner keeps it alive for the length of its own callback.
    const std::shared_ptr<void> owner = ready.waiter.owner.lock();
    if ((ready.waiter.hasOwner && !owner) || !ready.waiter.onDone)
        return;
    GuardedCall("HTTP completion callback", [&] { ready.waiter.onDone(ready.response); });
}

void HttpClient::RunWorker() {
    for (;;) {
        try {
            if (!WorkOnce())
                return;
        } catch (const std::exception& error) {
            Log::Error(std::string("HTTP worker: ") + error.what());
            // The exception ends this pass, not the thread; the short wait keeps a repeating error
            // from spinning.
            multi_->Wait(10);
        } catch (...) {
            Log::Error("HTTP worker: non-standard exception");
            multi_->Wait(10);
        }
    }
}

bool HttpClient::WorkOnce() {
    std::vector<HttpRequestId> aborting;
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        // Empty unless a throw cut the last round short: a job is never started twice.
        starting_.clear();
        starting_.swap(queued_);
        aborting.swap(aborts_);
        for (const Job& job : starting_)
            states_[job.id] = HttpState::Processing;
    }
    for (Job& job : starting_)
        Start(job);
    starting_.clear();
    for (HttpRequestId id : aborting) {
        if (!multi_->Remove(id))
            continue;
        std::lock_guard lock(mutex_);
        PublishLocked(id, Failure(HttpState::Aborted, "aborted"));
    }
    for (HttpMulti::Done& done : multi_->Perform())
        Publish(done.id, std::move(done.response), done.description);
    multi_->Wait(kIdleWaitMilliseconds);
    return true;
}

void HttpClient::Start(Job& job) {
    std::string problem;
    try {
        if (multi_->Add(job.id, job.request, job.url, problem))
            return;
    } catch (const std::exception& error) {
        problem = error.what();
    }
    Publish(job.id, Failure(HttpState::Error, problem), Describe(job.request));
}

void HttpClient::Publish(HttpRequestId id, HttpResponse response, const std::string& description) {
    LogOutcome(description, response);
    std::lock_guard lock(mutex_);
    PublishLocked(id, std::move(response));
}

void HttpClient::PublishLocked(HttpRequestId id, HttpResponse response) {
    states_[id] = response.state;
    finished_.push_back(Completion{id, std::move(response)});
    readyWaiting_.store(true, std::memory_order_release);
}

}  // namespace engine
