/*
 * Sends pay-center requests and brings each to an end through its callbacks. Post hands a request
 * to the live instance, which turns it away if its path is taken and otherwise starts SendRoutine.
 * That routine spends an attempt, builds the HTTP request and sends it; Completion then lets
 * ResponseHandling decide whether an answer came. Without one, RetryRoutine leads back to
 * SendRoutine until repeat is used up. The static uniqueAPIs holds the paths in use, and pending_
 * counts live routines and exchanges.
 */
#include "Net/PayCenter/PayCenterHttpManager.h"

#include <exception>
#include <utility>

#include "Deposit/Config/FunctionDefine.h"
#include "Engine/Core/Log.h"
#include "Engine/Http/HttpService.h"
#include "Net/Api/HttpErrorText.h"
#include "Net/LogMask.h"
#include "Net/PayCenter/PayCenterRequest.h"
#include "Net/PayCenter/PayCenterResponse.h"
#include "Net/WaitOverlayHook.h"
#include "Shell/Util/DebugLog.h"

namespace {

// Counts a routine or an exchange as pending for as long as the mark lives.
class PendingMark {
  public:
    explicit PendingMark(std::shared_ptr<int> count) : count_(std::move(count)) { ++*count_; }
    ~PendingMark() { --*count_; }
    // A copy would lower the count a second time for a single raise.
    PendingMark(const PendingMark&) = delete;
    PendingMark& operator=(const PendingMark&) = delete;

  private:
    std::shared_ptr<int> count_;
};

bool StatusSucceeded(long status) {
    return (status >= 200 && status < 300) || status == 304;
}

// The code a client-side failure to build a body is reported with, as the game backend does.
constexpr int32_t kBuildFailCode = 100000;

}  // namespace

void PayCenterHttpManager::_Awake() {
    // The probe holds the count weakly, so it does not keep it alive and reports idle once the
    // count is gone.
    std::weak_ptr<int> pending = pending_;
    activity_ = NetActivity::Add("PayCenterHttpManager", [pending] {
        auto count = pending.lock();
        return count && *count > 0;
    });
}

void PayCenterHttpManager::Start() {
    SetBaseUrl();
}

void PayCenterHttpManager::OnDestroy() {
    // Read before the base call, so nothing that call does to Instance can affect the test. Only
    // the component that was the instance may clear the static state below.
    const bool wasInstance = Instance == this;
    InstanceMonoBase::OnDestroy();
    if (IsDuplicate() || !wasInstance)
        return;
    NetActivity::Remove(activity_);
    // The next game starts with nothing in flight.
    uniqueAPIs.clear();
    APIURL.clear();
}

void PayCenterHttpManager::SetBaseUrl() {
    const FunctionDefine* config = FunctionDefine::Instance;
    // A payCenterUrl of "X" gives "X/api/v1"; request paths are appended after a further slash.
    APIURL = (config ? config->payCenterUrl : std::string()) + "/api/" + std::string(APIVersion);
}

void PayCenterHttpManager::Post(const std::shared_ptr<PayCenterRequest>& task) {
    if (!task) {
        engine::Log::Error(
            "PayCenterRequest: Post and Get need a request made with std::make_shared, which the "
            "transport keeps alive until its last attempt");
        return;
    }
    if (!Instance) {
        engine::Log::Warning("PayCenterRequest: no PayCenterHttpManager in the scene; " +
                             task->api + " is not sent");
        return;
    }
    Instance->_Post(task);
}

void PayCenterHttpManager::_Post(const std::shared_ptr<PayCenterRequest>& task) {
    // A request turned away here still hears OnNoAnswer, though nothing was sent and no attempt
    // was spent.
    if (IsUniqued(*task)) {
        if (task->OnNoAnswer)
            task->OnNoAnswer();
        return;
    }
    if (APIURL.empty())
        SetBaseUrl();
    StartRoutine(SendRoutine(task));
}

bool PayCenterHttpManager::IsUniqued(const PayCenterRequest& task) {
    // The test also claims the path: insert fails only when it is already there. Call it once per
    // request, as a second call would find the request's own claim.
    return !uniqueAPIs.insert(task.api).second;
}

void PayCenterHttpManager::ShowWaittingUI(const PayCenterRequest& task) {
    if (task.waitParentEx)
        WaitOverlayHook::Show(task.waitParentEx->name, task.waitParentEx.get(), task.waitDesc);
    else if (!task.waitName().empty())
        WaitOverlayHook::Show(task.waitName(), task.waitParent.get(), task.waitDesc);
}

void PayCenterHttpManager::HideWaittingUI(const PayCenterRequest& task) {
    // Has to choose the overlay name by the same precedence as ShowWaittingUI, or the overlay that
    // was shown would stay up.
    if (task.waitParentEx)
        WaitOverlayHook::Hide(task.waitParentEx->name);
    else if (!task.waitName().empty())
        WaitOverlayHook::Hide(task.waitName());
}

engine::Routine PayCenterHttpManager::SendRoutine(std::shared_ptr<PayCenterRequest> task) {
    // Shared between this routine and the completion callback, so the count falls only when both
    // have let go and there is no idle gap between sending and the reply.
    auto mark = std::make_shared<PendingMark>(pending_);
    if (task->delayRe > 0)
        co_await engine::WaitForSeconds{task->delayRe};
    // Spent before the build, so Completion sees what is left after this attempt: with repeat at 1
    // it drops to 0 and a lost exchange is final.
    task->repeat--;
    engine::HttpRequest request;
    if (!BuildRequest(*task, request))
        co_return;
    request.timeoutSeconds = task->timeout * timeoutScale;
    // The callback checks this reference before using the component, while its copy of task keeps
    // the request alive until the reply.
    engine::Ref<PayCenterHttpManager> self = this;
    engine::HttpService::Client().Send(
        std::move(request),
        [self, task, mark](const engine::HttpResponse& response) {
            if (self)
                self->Completion(task, response);
        },
        engine::HttpService::OwnerOf(this));
    ShowWaittingUI(*task);
}

bool PayCenterHttpManager::BuildRequest(PayCenterRequest& task, engine::HttpRequest& request) {
    const std::string url = APIURL + "/" + task.api;
    try {
        // isGet is tested first and so wins over useRawData. Each branch generates its parameters
        // anew, which gives every attempt a fresh timestamp and signature.
        if (task.isGet) {
            request.method = "GET";
            request.url = url + "?" + task.GenGetParams();
        } else if (task.useRawData) {
            request.method = "POST";
            request.url = url;
            request.headers.emplace_back("Content-Type", "application/json");
            request.rawBody = task.GenPostByteData();
        } else {
            request.method = "POST";
            request.url = url;
            task.SetFormFields(request);
        }
        return true;
    } catch (const std::exception& error) {
        // Nothing went out: the path is free again, the overlay goes, and the caller learns
        // that this attempt ended rather than waiting for a reply that never comes.
        const std::string message = "[" + task.api + "]: error=" + error.what();
        DebugLog::LogWarning("PayCenterHttpManager " + message);
        uniqueAPIs.erase(task.api);
        HideWaittingUI(task);
        if (task.OnResult)
            task.OnResult(PayCenterResponse::FailureText(kBuildFailCode, message));
        return false;
    }
}

void PayCenterHttpManager::Completion(const std::shared_ptr<PayCenterRequest>& task,
                                      const engine::HttpResponse& response) {
    HideWaittingUI(*task);
    const bool handled = ResponseHandling(*task, response);
    if (handled)
        return;
    // Reached only when no answer came; an HTTP error status counts as an answer and is not
    // retried.
    if (task->repeat > 0)
        StartRoutine(RetryRoutine(task));
    else if (task->OnNoAnswer)
        task->OnNoAnswer();
}

engine::Routine PayCenterHttpManager::RetryRoutine(std::shared_ptr<PayCenterRequest> task) {
    PendingMark mark(pending_);
    ShowWaittingUI(*task);
    // ResponseHandling has freed the path, so it is claimed again; otherwise another request to it
    // could start during the pause.
    uniqueAPIs.insert(task->api);
    if (task->repeatSpace > 0)
        co_await engine::WaitForSeconds{task->repeatSpace};
    StartRoutine(SendRoutine(task));
}

bool PayCenterHttpManager::ResponseHandling(PayCenterRequest& task,
                                            const engine::HttpResponse& response) {
    // Freed before any callback runs, so a callback may send to the same path again without being
    // turned away.
    uniqueAPIs.erase(task.api);
    if (response.state != engine::HttpState::Finished) {
        DebugLog::LogWarning("HttpClient【" + task.api +
                             "】:" + HttpErrorText::ToRequestErrorString(response));
        return false;
    }
    if (StatusSucceeded(response.statusCode)) {
        DebugLog::Log(
            DebugLog::Tagged(DebugLog::Deposit, "【PayCenter Response " + task.api + "】 ") +
            LogMask::Mask(response.body));
        if (task.OnResult)
            task.OnResult(response.body);
        return true;
    }
    const std::string message = HttpErrorText::ToHTTPResponseErrorString(response);
    DebugLog::LogWarning("HttpClient【" + task.api + "】:" + LogMask::Mask(message));
    // The caller gets an error status through OnResult too, as a failure envelope with code 0. A
    // 500 ends here, whatever attempts are left.
    if (task.OnResult)
        task.OnResult(PayCenterResponse::FailureText(0, message));
    return true;
}
