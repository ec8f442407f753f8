#include "Net/PayCenter/PayCenterHttpManager.h"

#include <exception>
#include <utility>

#include "Engine/Core/Log.h"
#include "Net/Api/HttpErrorText.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/LogMask.h"
#include "Net/PayCenter/PayCenterRequest.h"
#include "Net/PayCenter/PayCenterResponse.h"
#include "Net/TransportCore.h"
#include "Util/DebugLog.h"

namespace {

bool StatusSucceeded(long status) {
    return (status >= 200 && status < 300) || status == 304;
}

// The code a client-side failure to build a body is reported with, as the game backend does.
constexpr int32_t kBuildFailCode = 100000;

TransportChannel& Channel() {
    return TransportContext::Current().payCenter;
}

WaitTarget WaitOf(const PayCenterRequest& task) {
    return {task.waitName(), task.waitParent.get(), task.waitParentEx.get(), task.waitDesc};
}

}  // namespace

// A pay-center request as the transport core carries it.
class PayCenterHttpManager::Exchange final : public TransportExchange {
  public:
    explicit Exchange(std::shared_ptr<PayCenterRequest> task) : task_(std::move(task)) {}

    const std::string& Path() const override { return task_->api; }
    float Delay() const override { return task_->delayRe; }
    float RetrySpace() const override { return task_->repeatSpace; }
    int32_t& AttemptsLeft() override { return task_->repeat; }
    double TimeoutSeconds() const override { return task_->timeout; }
    WaitTarget Wait() const override { return WaitOf(*task_); }
    engine::HttpRequest Build() override {
        engine::HttpRequest request;
        BuildRequest(*task_, request);
        return request;
    }
    void Unsent(const std::string& why) override { EndUnsent(*task_, why); }
    bool Handle(const engine::HttpResponse& response) override {
        return ResponseHandling(*task_, response);
    }
    // Every attempt went unanswered: the transport delivers nothing for it.
    void Exhausted() override { TellNoAnswer(*task_, NoAnswer::Unanswered); }
    void Ended(NoAnswer why) override { TellNoAnswer(*task_, why); }

  private:
    std::shared_ptr<PayCenterRequest> task_;
};

const TransportChannel::Paths& PayCenterHttpManager::uniqueAPIs() {
    return Channel().InFlight();
}

std::string& PayCenterHttpManager::APIURL() {
    return Channel().baseUrl;
}

void PayCenterHttpManager::Start() {
    SetBaseUrl();
}

void PayCenterHttpManager::SetBaseUrl() {
    const FunctionDefine* config = FunctionDefine::Instance;
    APIURL() = (config ? config->payCenterUrl : std::string()) + "/api/" + std::string(APIVersion);
}

bool PayCenterHttpManager::Busy() const {
    return TransportContext::Of(gameObject()->engine()).payCenter.Busy();
}

bool PayCenterHttpManager::IsPathBusy(std::string_view path) {
    const TransportContext* context = TransportContext::TryCurrent();
    return context && context->payCenter.IsPathBusy(path);
}

void PayCenterHttpManager::WhenPathFree(std::string path, std::function<void()> then) {
    if (TransportContext* context = TransportContext::TryCurrent())
        context->payCenter.WhenPathFree(std::move(path), std::move(then));
    else if (then)
        then();  // no engine, nothing under way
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
    TransportChannel& channel = TransportContext::Of(gameObject()->engine()).payCenter;
    if (channel.baseUrl.empty())
        SetBaseUrl();
    TransportCore::Submit(*this, channel, std::make_shared<Exchange>(task));
}

void PayCenterHttpManager::ShowWaittingUI(const PayCenterRequest& task) {
    Channel().ShowWait(WaitOf(task));
}

void PayCenterHttpManager::HideWaittingUI(const PayCenterRequest& task) {
    Channel().HideWait(WaitOf(task));
}

void PayCenterHttpManager::BuildRequest(PayCenterRequest& task, engine::HttpRequest& request) {
    const std::string url = APIURL() + "/" + task.api;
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
}

// Nothing went out: the caller learns that this attempt ended rather than waiting for a reply
// that never comes.
void PayCenterHttpManager::EndUnsent(PayCenterRequest& task, const std::string& why) {
    const std::string message = "[" + task.api + "]: error=" + why;
    DebugLog::LogWarning("PayCenterHttpManager " + message);
    if (task.OnResult)
        task.OnResult(PayCenterResponse::FailureText(kBuildFailCode, message));
}

bool PayCenterHttpManager::ResponseHandling(PayCenterRequest& task,
                                            const engine::HttpResponse& response) {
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
    if (task.OnResult)
        task.OnResult(PayCenterResponse::FailureText(0, message));
    return true;
}
