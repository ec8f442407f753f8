#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/Routine.h"
#include "Engine/Http/HttpRequest.h"
#include "Engine/Http/HttpResponse.h"
#include "Net/TransportContext.h"

// How a request ended without a reply for its caller.
enum class NoAnswer {
    // Its path was busy: it never went out.
    Dropped,
    // The service answered with a code the transport does not pass on.
    Swallowed,
    // Every attempt ended without an HTTP answer.
    Unanswered,
};

// Tells a caller that asked to hear of it that its request ends with no reply: OnDropped for a
// request dropped at a busy path when it is set, otherwise OnNoAnswer.
template <class Task>
void TellNoAnswer(const Task& task, NoAnswer why) {
    if (why == NoAnswer::Dropped && task.OnDropped)
        task.OnDropped();
    else if (task.OnNoAnswer)
        task.OnNoAnswer();
}

// One request as the transport core carries it. Each client wraps its own request type in one
// and supplies what differs between them: how a request is built and how an answer is read.
class TransportExchange {
  public:
    virtual ~TransportExchange() = default;

    virtual const std::string& Path() const = 0;
    // Seconds of game time before each send, and before each retry.
    virtual float Delay() const = 0;
    virtual float RetrySpace() const = 0;
    // Attempts left; each send takes one.
    virtual int32_t& AttemptsLeft() = 0;
    // The request's own seconds; the core scales them by the channel's timeoutScale.
    virtual double TimeoutSeconds() const = 0;
    virtual WaitTarget Wait() const = 0;
    // One attempt's HTTP request, without the channel's default headers. Throws a
    // std::exception when the body cannot be built.
    virtual engine::HttpRequest Build() = 0;
    // Nothing went out (the path is already free and the overlay hidden): the caller hears why.
    virtual void Unsent(const std::string& why) = 0;
    // Reads an attempt's outcome; true ends the request, false asks for a retry.
    virtual bool Handle(const engine::HttpResponse& response) = 0;
    // Whether a request with attempts left is sent again after an unhandled attempt.
    virtual bool MayRetry() const { return true; }
    // No attempt follows an unhandled one.
    virtual void Exhausted() {}
    virtual void Ended(NoAnswer why) = 0;
};

// The mechanics both clients share: one request per path, the send and retry routines on the
// client's component, the waiting overlay, default headers, time-outs, and the callers waiting
// for a path. Its state is the channel's, in the engine's TransportContext.
class TransportCore {
  public:
    // Starts the request's send routine on host, or drops it (Ended(Dropped)) when its path is
    // busy. False when dropped.
    static bool Submit(engine::Component& host, TransportChannel& channel,
                       std::shared_ptr<TransportExchange> exchange);

  private:
    struct Attempt;
    static engine::Routine SendRoutine(engine::Component* host, TransportChannel* channel,
                                       std::shared_ptr<TransportExchange> exchange,
                                       TransportChannel::PathLease lease);
    static engine::Routine RetryRoutine(engine::Component* host, TransportChannel* channel,
                                        std::shared_ptr<TransportExchange> exchange);
    static void Send(engine::Component& host, const std::shared_ptr<Attempt>& attempt,
                     engine::HttpRequest request);
    static void Completion(engine::Component& host, Attempt& attempt,
                           const engine::HttpResponse& response);
    static void EndUnsent(Attempt& attempt, const std::string& why);
};
