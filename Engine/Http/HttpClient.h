#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Engine/Http/HttpRequest.h"
#include "Engine/Http/HttpResponse.h"
#include "Engine/Http/HttpUrl.h"

namespace engine {

class HttpMulti;

// Exchanges run on one worker thread; their callbacks run on whichever thread calls Deliver (the
// main thread, once per frame), so game code never sees a second thread.
class HttpClient {
  public:
    using Callback = std::function<void(const HttpResponse&)>;

    HttpClient();
    // Aborts everything in flight; no callback runs afterwards.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // A request the rules refuse (bad URL, plain http off loopback, malformed header) is final
    // with state Error at once and never reaches the network. When `owner` is given and has
    // expired by delivery time, the callback is dropped.
    HttpRequestId Send(HttpRequest request, Callback onDone, std::weak_ptr<void> owner = {});
    // The completion then arrives as Aborted. No effect once the exchange has ended.
    void Abort(HttpRequestId id);
    // Initial for ids this client never issued or has long forgotten.
    HttpState StateOf(HttpRequestId id) const;
    // Runs the callbacks of exchanges that ended since the last call, in the order they ended.
    // Called from inside a callback it does nothing: later completions wait for the next frame.
    void Deliver();
    // Requests sent whose completion has not been delivered (or dropped) yet.
    size_t InFlight() const;

  private:
    struct Job {
        HttpRequestId id;
        HttpRequest request;
        HttpUrl url;
    };
    struct Completion {
        HttpRequestId id;
        HttpResponse response;
    };
    struct Waiter {
        Callback onDone;
        std::weak_ptr<void> owner;
        bool hasOwner = false;
    };
    struct Ready {
        Waiter waiter;
        HttpResponse response;
    };

    void RunWorker();
    bool WorkOnce();
    void Start(Job& job);
    void Publish(HttpRequestId id, HttpResponse response, const std::string& description);
    void PublishLocked(HttpRequestId id, HttpResponse response);
    std::vector<Ready> TakeReady();
    void Remember(HttpRequestId id);
    static void Invoke(Ready& ready);

    mutable std::mutex mutex_;
    HttpRequestId nextId_ = 1;
    // Each list has a twin its one reader swaps it with, so in the steady state neither side
    // allocates to hand work over: the twin comes back empty with its room kept.
    std::vector<Job> queued_;
    std::vector<Job> starting_;
    std::vector<HttpRequestId> aborts_;
    std::vector<Completion> finished_;
    std::vector<Completion> taking_;
    std::unordered_map<HttpRequestId, HttpState> states_;
    std::deque<HttpRequestId> delivered_;
    std::unordered_map<HttpRequestId, Waiter> waiters_;
    bool stopping_ = false;
    // Set with the lock held whenever finished_ gains a completion; read without it by Deliver.
    std::atomic<bool> readyWaiting_{false};
    std::atomic<bool> delivering_{false};
    std::unique_ptr<HttpMulti> multi_;
    std::thread worker_;
};

}  // namespace engine
