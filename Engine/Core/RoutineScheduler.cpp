/*
 * Runs coroutines from their first step to their destruction. Start ties a coroutine to a shared
 * state, stores it in live_ and runs it at once; a co_await inside the body then reaches Suspend,
 * which records the wait and puts the state in a queue. The three public resume passes go through
 * one queue each and hand the due routines back to Resume. Finish destroys the coroutine frame and
 * empties the handle, which is how queues recognise dead entries.
 */
#include "Engine/Core/RoutineScheduler.h"

#include <exception>
#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GuardedCall.h"

namespace engine {

// Swallows the exception after logging it; the coroutine then reaches its final suspend, so Resume
// sees done() and finishes it.
void Routine::promise_type::unhandled_exception() noexcept {
    LogCurrentException("A routine (stopped)");
}

namespace detail {
void Suspend(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> until) {
    auto state = h.promise().state;
    if (!state)
        return;
    const Time& now = Time::Now();
    state->wait = kind;
    state->registeredFrame = now.frameCount;
    state->resumeAt = now.time + seconds;
    state->until = std::move(until);
    Engine::Current().routines().Enqueue(state);
}
}  // namespace detail

RoutineScheduler::~RoutineScheduler() {
    for (auto& [id, state] : live_)
        if (state->handle)
            state->handle.destroy();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Object& host) {
    auto state = std::make_shared<RoutineState>();
    state->id = nextId_++;
    state->handle = routine.Release();
    state->host = host.weak_from_this();
    // Must precede Resume: Suspend queues nothing for a promise without a state.
    state->handle.promise().state = state;
    live_[state->id] = state;
    // The body may end in this first run; the returned id then matches nothing in live_ and Stop
    // ignores it.
    Resume(state);
    return {state->id};
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    state->wait = WaitKind::None;
    state->running = true;
    state->handle.resume();
    state->running = false;
    if (state->stopped || state->handle.done())
        Finish(state);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& state) {
    if (state->handle) {
        state->handle.promise().state.reset();
        state->handle.destroy();
        // Queues may still hold this state; RunQueue skips entries whose handle is empty.
        state->handle = {};
    }
    live_.erase(state->id);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    auto it = live_.find(handle.id);
    if (it == live_.end())
        return;
    // The copy keeps the state alive while Finish erases its map entry.
    auto state = it->second;
    state->stopped = true;
    // A routine that stops itself is destroyed once it has suspended.
    if (!state->running)
        Finish(state);
}

void RoutineScheduler::StopAllOf(const Object& host) {
    // Ids are collected first because Stop erases from live_, which would invalidate the loop's
    // iterator.
    std::vector<RoutineHandle> owned;
    for (auto& [id, state] : live_)
        if (state->host.lock().get() == &host)
            owned.push_back({id});
    for (auto handle : owned)
        Stop(handle);
}

bool RoutineScheduler::HostGone(const RoutineState& state) const {
    auto host = state.host.lock();
    return !host || host->IsDestroyRequested();
}

void RoutineScheduler::Enqueue(const std::shared_ptr<RoutineState>& state) {
    switch (state->wait) {
        case WaitKind::EndOfFrame:
            endQueue_.push_back(state);
            break;
        case WaitKind::FixedStep:
            fixedQueue_.push_back(state);
            break;
        default:
            frameQueue_.push_back(state);
    }
}

// Resumes the due routines of a queue in the order they began to wait; those that wait again
// during the pass join the queue for a later pass.
template <class Due>
void RoutineScheduler::RunQueue(Queue& queue, Due due) {
    // Emptying the queue first lets resumed routines enqueue themselves without changing the
    // vector being walked.
    Queue batch;
    batch.swap(queue);
    Queue waiting;
    for (auto& state : batch) {
        if (!state->handle)
            continue;
        if (HostGone(*state)) {
            Finish(state);
            continue;
        }
        if (due(*state))
            Resume(state);
        else
            waiting.push_back(state);
    }
    // Routines still waiting go ahead of those added during the pass, which keeps the order of
    // waiting.
    waiting.insert(waiting.end(), queue.begin(), queue.end());
    queue.swap(waiting);
}

void RoutineScheduler::ResumeFixedStep() {
    RunQueue(fixedQueue_, [](const RoutineState&) { return true; });
}

void RoutineScheduler::ResumeFrame() {
    RunQueue(frameQueue_, [this](const RoutineState& s) {
        // A wait registered in frame 10 is first tested in frame 11, even a wait of zero seconds.
        if (time_.frameCount <= s.registeredFrame)
            return false;
        switch (s.wait) {
            case WaitKind::Seconds:
                return time_.time + Time::kEpsilon >= s.resumeAt;
            case WaitKind::Until: {
                // A condition that throws ends the wait.
                bool met = true;
                GuardedCall("A routine's wait condition", [&] { met = !s.until || s.until(); });
                return met;
            }
            default:
                return true;
        }
    });
}

void RoutineScheduler::ResumeEndOfFrame() {
    RunQueue(endQueue_, [](const RoutineState&) { return true; });
}

}  // namespace engine
