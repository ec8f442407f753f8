/*
 * Tracks, for each backend channel, which request paths are occupied, how much work is pending and
 * who waits for a path. Leases and marks reach that state through weak pointers, so one that
 * outlives its channel ends without effect. A path stays busy until its last lease ends; its
 * waiters then run from a direct RunWaiters call or, failing that, from the frame hook the context
 * installs, which goes through the paths noted as freed with someone waiting.
 */
#include "Net/TransportContext.h"

#include <deque>
#include <map>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/GuardedCall.h"

struct TransportChannel::State {
    // How many leases hold each path; a path is in `paths` while it has one.
    std::map<std::string, int, std::less<>> holds;
    Paths paths;
    int pending = 0;
    // RunWaiters erases an entry along with its last callback, so Release can take the mere
    // presence of a key as proof that someone waits.
    std::map<std::string, std::deque<std::function<void()>>, std::less<>> waiters;
    // Paths freed while callers waited for them, looked at again at the next frame: the core's
    // own steps tell the callers at once, but a lease can also end with a stopped routine, a
    // dropped exchange or a callback that threw.
    Paths unseen;
};

TransportChannel::PathLease& TransportChannel::PathLease::operator=(PathLease&& other) noexcept {
    if (this != &other) {
        // Gives up the path held so far first; overwriting it would leave its count raised and the
        // path busy for good.
        Release();
        state_ = std::move(other.state_);
        path_ = std::move(other.path_);
        other.state_.reset();
    }
    return *this;
}

void TransportChannel::PathLease::Release() {
    const std::shared_ptr<State> state = state_.lock();
    // Cleared early, so an explicit Release followed by the destructor lowers the count once.
    state_.reset();
    if (!state)
        return;
    auto it = state->holds.find(path_);
    // Two leases on one path count 2: the first to end leaves 1 and the path busy, the second
    // reaches 0 and frees it.
    if (it == state->holds.end() || --it->second > 0)
        return;
    state->holds.erase(it);
    state->paths.erase(path_);
    // Only notes the path, as Release also runs in destructors and in the noexcept move, where
    // callers' code should not run.
    if (state->waiters.contains(path_))
        state->unseen.insert(path_);
}

TransportChannel::PendingMark::PendingMark(std::weak_ptr<State> state) : state_(std::move(state)) {
    if (const auto s = state_.lock())
        ++s->pending;
}

TransportChannel::PendingMark& TransportChannel::PendingMark::operator=(
    PendingMark&& other) noexcept {
    if (this != &other) {
        Release();
        state_ = std::move(other.state_);
        other.state_.reset();
    }
    return *this;
}

void TransportChannel::PendingMark::Release() {
    if (const auto s = state_.lock())
        --s->pending;
    state_.reset();
}

TransportChannel::TransportChannel(std::string name, const WaitOverlayHook& overlay,
                                   NetActivity& activity)
    : state_(std::make_shared<State>()), overlay_(overlay), activity_(activity) {
    std::weak_ptr<State> state = state_;
    activityToken_ = activity_.Add(std::move(name), [state] {
        const auto s = state.lock();
        return s && s->pending > 0;
    });
}

TransportChannel::~TransportChannel() {
    activity_.Remove(activityToken_);
}

const TransportChannel::Paths& TransportChannel::InFlight() const {
    return state_->paths;
}

bool TransportChannel::IsPathBusy(std::string_view path) const {
    return state_->paths.contains(path);
}

bool TransportChannel::Busy() const {
    return state_->pending > 0;
}

void TransportChannel::WhenPathFree(std::string path, std::function<void()> then) {
    if (!then)
        return;
    // Queued even when the path is free, so a new caller goes behind those already waiting.
    state_->waiters[path].push_back(std::move(then));
    RunWaiters(path);
}

std::optional<TransportChannel::PathLease> TransportChannel::Claim(std::string_view path) {
    if (IsPathBusy(path))
        return std::nullopt;
    return Hold(std::string(path));
}

TransportChannel::PathLease TransportChannel::Hold(std::string path) {
    ++state_->holds[path];
    state_->paths.insert(path);
    return PathLease(state_, std::move(path));
}

TransportChannel::PendingMark TransportChannel::Pending() {
    return PendingMark(state_);
}

void TransportChannel::RunWaiters(std::string_view view) {
    // A copy: the view may name a map key or a request's field that a waiter changes.
    const std::string path(view);
    // The path and the queue are looked up again each round, because a callback may claim the path
    // or add waiters.
    while (!IsPathBusy(path)) {
        auto it = state_->waiters.find(path);
        if (it == state_->waiters.end())
            return;
        // Taken off the queue before it runs, so a callback that reaches RunWaiters again is not
        // called twice.
        std::function<void()> then = std::move(it->second.front());
        it->second.pop_front();
        if (it->second.empty())
            state_->waiters.erase(it);
        engine::GuardedCall("WhenPathFree(" + path + ")", then);
    }
}

void TransportChannel::RunUnseenWaiters() {
    if (state_->unseen.empty())
        return;
    // Emptied before the callbacks run: a path they free goes into the new set for the next call
    // instead of disturbing this loop.
    const Paths unseen = std::exchange(state_->unseen, {});
    for (const std::string& path : unseen)
        RunWaiters(path);
}

void TransportChannel::ShowWait(const WaitTarget& wait) const {
    if (wait.parentEx)
        overlay_.Show(wait.parentEx->name, wait.parentEx, wait.desc);
    else if (!wait.name.empty())
        overlay_.Show(wait.name, wait.parent, wait.desc);
}

void TransportChannel::HideWait(const WaitTarget& wait) const {
    if (wait.parentEx)
        overlay_.Hide(wait.parentEx->name);
    else if (!wait.name.empty())
        overlay_.Hide(wait.name);
}

TransportContext::TransportContext(engine::Engine& engine)
    : activity_(NetActivity::Of(engine)),
      engine_(engine),
      hook_(engine.AddFrameHook(engine::FrameStep::Deliver, [this] {
          gameBackend.RunUnseenWaiters();
          payCenter.RunUnseenWaiters();
      })) {}

TransportContext::~TransportContext() {
    // The hook captures this, so it has to go before the channels do.
    engine_.RemoveFrameHook(hook_);
}

TransportContext* TransportContext::TryCurrent() {
    engine::Engine* engine = engine::Engine::TryCurrent();
    return engine ? &Of(*engine) : nullptr;
}
