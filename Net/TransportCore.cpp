#include "Net/TransportCore.h"

#include <exception>
#include <utility>

#include "Engine/Core/Object.h"
#include "Engine/Http/HttpService.h"

// One attempt under way: it holds its path and counts as pending from its send routine until
// its completion has been handled, or until it dies with its host.
struct TransportCore::Attempt {
    std::shared_ptr<TransportExchange> exchange;
    TransportChannel* channel;
    TransportChannel::PathLease lease;
    TransportChannel::PendingMark pending;
};

bool TransportCore::Submit(engine::Component& host, TransportChannel& channel,
                           std::shared_ptr<TransportExchange> exchange) {
    std::optional<TransportChannel::PathLease> lease = channel.Claim(exchange->Path());
    if (!lease) {
        exchange->Ended(NoAnswer::Dropped);
        return false;
    }
    host.StartRoutine(SendRoutine(&host, &channel, std::move(exchange), std::move(*lease)));
    return true;
}

engine::Routine TransportCore::SendRoutine(engine::Component* host, TransportChannel* channel,
                                           std::shared_ptr<TransportExchange> exchange,
                                           TransportChannel::PathLease lease) {
    auto attempt = std::make_shared<Attempt>(
        Attempt{std::move(exchange), channel, std::move(lease), channel->Pending()});
    TransportExchange& task = *attempt->exchange;
    if (task.Delay() > 0)
        co_await engine::WaitForSeconds{task.Delay()};
    --task.AttemptsLeft();
    engine::HttpRequest request;
    try {
        request = task.Build();
    } catch (const std::exception& e) {
        EndUnsent(*attempt, e.what());
        co_return;
    }
    request.timeoutSeconds = task.TimeoutSeconds() * channel->timeoutScale;
    for (const auto& header : channel->headers)
        request.headers.push_back(header);
    Send(*host, attempt, std::move(request));
    channel->ShowWait(task.Wait());
}

void TransportCore::Send(engine::Component& host, const std::shared_ptr<Attempt>& attempt,
                         engine::HttpRequest request) {
    // A reply that comes after the host is gone is dropped, and the attempt with it: its lease
    // and mark end then, so the path does not stay busy.
    engine::Ref<engine::Component> self = &host;
    engine::HttpService::Client().Send(
        std::move(request),
        [self, attempt](const engine::HttpResponse& response) {
            if (self)
                Completion(*self, *attempt, response);
        },
        engine::HttpService::OwnerOf(&host));
}

void TransportCore::EndUnsent(Attempt& attempt, const std::string& why) {
    const std::string path = attempt.exchange->Path();
    attempt.lease.Release();
    attempt.channel->HideWait(attempt.exchange->Wait());
    attempt.exchange->Unsent(why);
    attempt.channel->RunWaiters(path);
}

void TransportCore::Completion(engine::Component& host, Attempt& attempt,
                               const engine::HttpResponse& response) {
    TransportExchange& task = *attempt.exchange;
    TransportChannel& channel = *attempt.channel;
    const std::string path = task.Path();
    channel.HideWait(task.Wait());
    // The path is free while the answer is read: a caller that sends on it from its callback is
    // not dropped, as the rule has always been.
    attempt.lease.Release();
    const bool handled = task.Handle(response);
    if (!handled && task.AttemptsLeft() > 0 && task.MayRetry())
        host.StartRoutine(RetryRoutine(&host, &channel, attempt.exchange));
    else if (!handled)
        task.Exhausted();
    attempt.pending.Release();
    channel.RunWaiters(path);
}

engine::Routine TransportCore::RetryRoutine(engine::Component* host, TransportChannel* channel,
                                            std::shared_ptr<TransportExchange> exchange) {
    TransportChannel::PendingMark pending = channel->Pending();
    channel->ShowWait(exchange->Wait());
    TransportChannel::PathLease lease = channel->Hold(exchange->Path());
    if (exchange->RetrySpace() > 0)
        co_await engine::WaitForSeconds{exchange->RetrySpace()};
    host->StartRoutine(SendRoutine(host, channel, std::move(exchange), std::move(lease)));
}
