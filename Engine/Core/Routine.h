#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;
class Object;
struct RoutineState;

// A routine is a C++20 coroutine hosted by a component: it starts at once, runs until its first
// co_await, and is resumed by the engine on later frames. It stops when its host is destroyed or
// its object is deactivated.
//
// Write routines as member functions or free functions that take what they need by value: a
// coroutine made from a temporary lambda keeps pointers to that lambda's captures, which die at
// the end of the statement.
class [[nodiscard]] Routine {
  public:
    struct promise_type {
        std::shared_ptr<RoutineState> state;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_)
            handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

// Identifies a started routine so its host can stop it; empty (0) when nothing was started.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, FixedStep, Until };

struct RoutineState {
    uint64_t id = 0;
    Routine::Handle handle;
    std::weak_ptr<Object> host;
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;
    uint64_t registeredFrame = 0;
    std::function<bool()> until;
    bool stopped = false;
    bool running = false;
};

namespace detail {
void Suspend(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> until = {});
}

// Resumes on the first frame whose game time has reached the start time plus the seconds.
struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::Suspend(h, WaitKind::Seconds, seconds); }
    void await_resume() const noexcept {}
};

// Resumes in the next frame, after the per-frame calls.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::Suspend(h, WaitKind::NextFrame, 0); }
    void await_resume() const noexcept {}
};

// Resumes at the end of the current frame (after drawing).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::Suspend(h, WaitKind::EndOfFrame, 0); }
    void await_resume() const noexcept {}
};

// Resumes at the next fixed step (every 0.02 s of game time).
struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::Suspend(h, WaitKind::FixedStep, 0); }
    void await_resume() const noexcept {}
};

// Resumes on the first frame (after the per-frame calls) on which the condition holds.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition && condition(); }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, WaitKind::Until, 0, condition);
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
