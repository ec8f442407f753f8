/*
 * Declares the scheduler that links started coroutines to the engine's frame passes. The map of
 * live routines is the record of what exists, while the queues hold what is waiting, so a queue
 * entry can outlast its routine until the next pass drops it.
 */
#pragma once

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Engine/Core/Routine.h"

namespace engine {

class Time;

// Holds every live routine and resumes it in the frame step that matches what it waits for.
class RoutineScheduler {
  public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Routine routine, Object& host);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Object& host);

    void ResumeFixedStep();
    void ResumeFrame();
    void ResumeEndOfFrame();

    void Enqueue(const std::shared_ptr<RoutineState>& state);
    size_t LiveCount() const { return live_.size(); }

  private:
    void Resume(const std::shared_ptr<RoutineState>& state);
    void Finish(const std::shared_ptr<RoutineState>& state);
    bool HostGone(const RoutineState& state) const;
    using Queue = std::vector<std::shared_ptr<RoutineState>>;
    template <class Due>
    void RunQueue(Queue& queue, Due due);

    // Held by reference, so the clock must outlive the scheduler.
    const Time& time_;
    // Starts at 1 because id 0 means an empty RoutineHandle.
    uint64_t nextId_ = 1;
    std::unordered_map<uint64_t, std::shared_ptr<RoutineState>> live_;
    Queue frameQueue_, endQueue_, fixedQueue_;
};

}  // namespace engine
