#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "Engine/Http/HttpRequest.h"
#include "Engine/Http/HttpResponse.h"
#include "Net/TransportContext.h"
#include "Util/InstanceMonoBase.h"

class PayCenterRequest;

// Carries pay-center requests through the transport core (one in flight per path, a send
// routine per attempt, retries while attempts are left after an exchange that never got an
// answer) and hands the raw reply text (or the failure envelope of an unsuccessful status) to
// the request's callback. What it has under way is its engine's (TransportContext::payCenter);
// the class-wide names read it.
class PayCenterHttpManager : public InstanceMonoBase<PayCenterHttpManager> {
    ENGINE_COMPONENT(PayCenterHttpManager)
  public:
    static constexpr std::string_view APIVersion = "v1";
    // The paths in flight and the base address of the current engine.
    static const TransportChannel::Paths& uniqueAPIs();
    static std::string& APIURL();

    // What PayCenterRequest::Post and Get do: a request to a path already in flight is dropped
    // without a callback.
    static void Post(const std::shared_ptr<PayCenterRequest>& task);
    // A request of the path is in flight, or a send or retry routine of it waits: a request
    // posted to it now would be dropped.
    static bool IsPathBusy(std::string_view path);
    // Calls `then` on the main thread once the path is free (at once when it is); forgotten
    // with the current engine.
    static void WhenPathFree(std::string path, std::function<void()> then);

    void Start() override;

    void _Post(const std::shared_ptr<PayCenterRequest>& task);
    static void ShowWaittingUI(const PayCenterRequest& task);
    static void HideWaittingUI(const PayCenterRequest& task);

    // A request in flight, or a send or retry routine waiting for its turn.
    bool Busy() const;

  private:
    class Exchange;
    static void BuildRequest(PayCenterRequest& task, engine::HttpRequest& request);
    static void EndUnsent(PayCenterRequest& task, const std::string& why);
    static bool ResponseHandling(PayCenterRequest& task, const engine::HttpResponse& response);
    static void SetBaseUrl();
};
