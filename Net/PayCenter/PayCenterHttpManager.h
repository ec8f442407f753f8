#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "Engine/Core/Routine.h"
#include "Engine/Http/HttpRequest.h"
#include "Engine/Http/HttpResponse.h"
#include "Net/NetActivity.h"
#include "Shell/Util/InstanceMonoBase.h"

class PayCenterRequest;

// Carries pay-center requests: one in flight per path, a send routine per attempt, retries while
// attempts are left after an exchange that never got an answer, and the raw reply text (or the
// failure envelope of an unsuccessful status) handed to the request's callback.
class PayCenterHttpManager : public InstanceMonoBase<PayCenterHttpManager> {
    ENGINE_COMPONENT(PayCenterHttpManager)
  public:
    static constexpr std::string_view APIVersion = "v1";
    static inline std::set<std::string> uniqueAPIs;
    static inline std::string APIURL;
    // Every exchange's time-out is the request's seconds times this; tests shorten it.
    static inline double timeoutScale = 1.0;

    // What PayCenterRequest::Post and Get do: a request to a path already in flight is dropped
    // without a callback.
    static void Post(const std::shared_ptr<PayCenterRequest>& task);

    void Start() override;
    void OnDestroy() override;

    void _Post(const std::shared_ptr<PayCenterRequest>& task);
    bool IsUniqued(const PayCenterRequest& task);
    // Whether a request on the path would be dropped now (one in flight or waiting to retry).
    static bool IsPathBusy(std::string_view path) { return uniqueAPIs.contains(std::string(path)); }
    static void ShowWaittingUI(const PayCenterRequest& task);
    static void HideWaittingUI(const PayCenterRequest& task);

    // A request in flight, or a send or retry routine waiting for its turn.
    bool Busy() const { return *pending_ > 0; }

  protected:
    void _Awake() override;

  private:
    engine::Routine SendRoutine(std::shared_ptr<PayCenterRequest> task);
    engine::Routine RetryRoutine(std::shared_ptr<PayCenterRequest> task);
    // False when the body could not be built; the request has then ended.
    bool BuildRequest(PayCenterRequest& task, engine::HttpRequest& request);
    void Completion(const std::shared_ptr<PayCenterRequest>& task,
                    const engine::HttpResponse& response);
    bool ResponseHandling(PayCenterRequest& task, const engine::HttpResponse& response);
    void SetBaseUrl();

    // Shared with the routines and completions, which may outlive a frame of this component.
    std::shared_ptr<int> pending_ = std::make_shared<int>(0);
    NetActivity::Token activity_ = 0;
};
