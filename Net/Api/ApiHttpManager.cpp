/*
 * Drives an exchange from Post or Get to the caller's callback. A request first claims its path in
 * uniqueAPIs, then SendRoutine waits out its delay, builds the engine request and sends it, and
 * Completion hands the reply to HandleResponse, which reads it and applies the code policy.
 * HandleResponse returns false when a resend may follow, and Completion then starts RetryRoutine
 * while repeat is above zero. The claimed paths, the base address and the headers are static, so
 * they are shared beyond one manager object.
 */
#include "Net/Api/ApiHttpManager.h"

#include <exception>

#include "Engine/Http/HttpService.h"
#include "Engine/Platform/Platform.h"
#include "Net/Api/AESUtils.h"
#include "Net/Api/ApiCatalogue.h"
#include "Net/Api/ApiSettings.h"
#include "Net/Api/HttpErrorText.h"
#include "Net/Api/HttpRespCode.h"
#include "Net/Api/ResponseParser.h"
#include "Net/LogMask.h"
#include "Net/WaitOverlayHook.h"
#include "Shell/Util/DebugLog.h"
#include "Shell/Util/HelperFuncs.h"

namespace {

const std::string kRule(64, '-');

std::string JsonBlock(const std::string& text) {
    return "json text start " + kRule + "\n" + LogMask::Mask(text) + "\n" + "json text end " +
           kRule;
}

// Counts a routine as waiting for as long as its frame lives, stopped routines included.
struct WaitingGuard {
    int& count;
    explicit WaitingGuard(int& c) : count(c) { ++count; }
    ~WaitingGuard() { --count; }
    WaitingGuard(const WaitingGuard&) = delete;
    WaitingGuard& operator=(const WaitingGuard&) = delete;
};

}  // namespace

void ApiHttpManager::_Awake() {
    const auto& platform = engine::Platform::Current();
    headers = {{kEngineVersionHeader, platform.engineVersion},
               {"AppVer", platform.applicationVersion},
               {"AppPlatform", platform.platformName}};
    ApiCatalogue::RegisterParsers();
    // The lambda looks Instance up on each call instead of holding this manager, so it answers
    // false once there is none.
    activity_ = NetActivity::Add("ApiHttpManager", [] { return Instance && Instance->Busy(); });
}

void ApiHttpManager::Start() {
    GSAPIURL = ApiSettings::BaseUrl() + "/api";
}

void ApiHttpManager::OnDestroy() {
    // Read before the base call, which may change Instance. A manager that is not the instance
    // must leave the shared state to the one that is.
    const bool wasInstance = Instance == this;
    InstanceMonoBase::OnDestroy();
    if (!wasInstance)
        return;
    NetActivity::Remove(activity_);
    uniqueAPIs.clear();
    // A request made before the next manager's first frame must not go to this one's address.
    GSAPIURL.clear();
}

void ApiHttpManager::Post(const std::shared_ptr<HttpRequest>& task) {
    // Without the flag or a manager the request ends here, before its path is claimed and with no
    // callback.
    if (!task->doWithNoToken || !Instance)
        return;
    Instance->_Post(task);
}

void ApiHttpManager::Get(const std::shared_ptr<HttpRequest>& task) {
    if (!task->doWithNoToken || !Instance)
        return;
    Instance->_Get(task);
}

void ApiHttpManager::_Post(const std::shared_ptr<HttpRequest>& task) {
    if (IsUniqued(*task))
        return NoAnswer(*task);
    StartRoutine(SendRoutine(task));
}

void ApiHttpManager::_Get(const std::shared_ptr<HttpRequest>& task) {
    if (IsUniqued(*task))
        return NoAnswer(*task);
    task->isGet = true;
    StartRoutine(SendRoutine(task));
}

void ApiHttpManager::NoAnswer(const HttpRequest& task) {
    if (task.OnNoAnswer)
        task.OnNoAnswer();
}

// Asking also claims: a free path is inserted and gives false, a taken one gives true. Call it
// once per request; HandleResponse or EndUnsent releases the path.
bool ApiHttpManager::IsUniqued(const HttpRequest& task) {
    return !uniqueAPIs.insert(task.api).second;
}

void ApiHttpManager::SetDefHeaders(engine::HttpRequest& request) {
    for (const auto& header : headers)
        request.headers.push_back(header);
}

void ApiHttpManager::ShowWaittingUI(const HttpRequest& task) {
    if (engine::GameObject* node = task.waitParentEx.get())
        WaitOverlayHook::Show(node->name, node, task.waitDesc);
    else if (!task.waitName.empty())
        WaitOverlayHook::Show(task.waitName, task.waitParent.get(), task.waitDesc);
}

// Has to choose the key in the same order as ShowWaittingUI, node name first, or the overlay
// hidden would not be the one shown.
void ApiHttpManager::HideWaittingUI(const HttpRequest& task) {
    if (engine::GameObject* node = task.waitParentEx.get())
        WaitOverlayHook::Hide(node->name);
    else if (!task.waitName.empty())
        WaitOverlayHook::Hide(task.waitName);
}

std::string ApiHttpManager::CheckUseEncryptData(HttpRequest& task) {
    std::string plain = task.GenPostByteData();
    if (!ApiSettings::IsOpenMessageEncrypt() || !task.isEncrypt)
        return plain;
    Json envelope = Json::object();
    envelope["encrypted"] =
        HelperFuncs::ZipCompress(AESUtils::AESEncrypt(ApiSettings::MessageEncryptKey(), plain));
    envelope["timestamp"] = task.GetParamTimeStamp();
    // Signed last, so GenEncryptSignature receives the envelope with the encrypted text and the
    // timestamp in place.
    envelope["signature"] = task.GenEncryptSignature(envelope);
    return envelope.dump();
}

void ApiHttpManager::_SendClientLogError(const std::string& info, bool /*flag*/) {
    DebugLog::LogWarning(info);
}

engine::Routine ApiHttpManager::SendRoutine(std::shared_ptr<HttpRequest> task) {
    // Lives until the routine ends, so Busy stays true through the delay and up to the point where
    // inFlight_ takes over.
    WaitingGuard waiting(waiting_);
    if (task->delayReq > 0)
        co_await engine::WaitForSeconds{task->delayReq};
    // Counts this send before it is made. With repeat = 3 the value is 2, 1 and 0 on successive
    // sends, and Completion resends only while it is above zero, so there are three sends at most.
    --task->repeat;
    std::optional<engine::HttpRequest> request;
    try {
        request = BuildRequest(*task);
    } catch (const std::exception& e) {
        EndUnsent(*task, e.what());
        co_return;
    }
    request->timeoutSeconds = task->timeout * timeoutScale;
    SetDefHeaders(*request);
    ++inFlight_;
    engine::HttpService::Client().Send(
        std::move(*request),
        [this, task](const engine::HttpResponse& response) { Completion(task, response); },
        engine::HttpService::OwnerOf(this));
    ShowWaittingUI(*task);
}

// Parameters go into the address for a GET, into a raw JSON body with useRawData, and otherwise
// into form fields. isGet is tested first, so it wins over useRawData.
std::optional<engine::HttpRequest> ApiHttpManager::BuildRequest(HttpRequest& task) {
    if (GSAPIURL.empty())
        Start();  // a request posted before the first frame still finds its base address
    engine::HttpRequest request;
    request.url = GSAPIURL + "/" + task.api;
    if (task.isGet) {
        request.method = "GET";
        request.url += "?" + task.GenGetParams();
    } else if (task.useRawData) {
        request.method = "POST";
        request.headers.emplace_back("Content-Type", "application/json");
        request.rawBody = CheckUseEncryptData(task);
    } else {
        request.method = "POST";
        request.form = task.SetFormFields();
    }
    return request;
}

// Ends a request that failed while being built, with no resend whatever repeat says. It also hides
// the overlay, which RetryRoutine may already have shown.
void ApiHttpManager::EndUnsent(HttpRequest& task, const std::string& why) {
    uniqueAPIs.erase(task.api);
    HideWaittingUI(task);
    const Response failed(HttpRespCode::SerializeFail, "[" + task.api + "]: error=" + why);
    DebugLog::LogWarning(failed.error);
    if (task.OnResult)
        task.OnResult(failed);
}

// Shows the overlay and claims the path again before the pause, since Completion hid the one and
// HandleResponse released the other. Without the claim, another request for the path could start
// while this one waits.
engine::Routine ApiHttpManager::RetryRoutine(std::shared_ptr<HttpRequest> task) {
    WaitingGuard waiting(waiting_);
    ShowWaittingUI(*task);
    uniqueAPIs.insert(task->api);
    if (task->repeatSpace > 0)
        co_await engine::WaitForSeconds{task->repeatSpace};
    StartRoutine(SendRoutine(task));
}

void ApiHttpManager::Completion(const std::shared_ptr<HttpRequest>& task,
                                const engine::HttpResponse& response) {
    --inFlight_;
    HideWaittingUI(*task);
    const bool handled = HandleResponse(*task, response);
    if (!handled && task->repeat > 0 && task->doWithNoToken)
        StartRoutine(RetryRoutine(task));
}

bool ApiHttpManager::HandleResponse(HttpRequest& task, const engine::HttpResponse& response) {
    // Released before any callback runs, so a callback may post the same path again.
    uniqueAPIs.erase(task.api);
    if (noHandleResponseAPIs.contains(task.api))
        return true;
    if (response.state != engine::HttpState::Finished)
        return HandleUnfinished(task, response);
    std::string text;
    const ResponsePtr result = ReadFinished(task, response, text);
    return ApplyPolicy(task, *result, text);
}

bool ApiHttpManager::HandleUnfinished(HttpRequest& task, const engine::HttpResponse& response) {
    const std::string error = HttpErrorText::ToRequestErrorString(response);
    DebugLog::LogWarning("HttpClient【" + task.api + "】" + error);
    // With CallOnceWhenError a failure stays silent while sends remain; without it the callback
    // hears of this attempt even if another follows.
    if (task.CallOnceWhenError && task.repeat > 0)
        return false;
    if (task.OnResult) {
        // A state is reported as its negative, so 3 becomes -3. State 0 has no negative of its own
        // and is given Initial.
        const int state = static_cast<int>(response.state);
        task.OnResult(Response(state == 0 ? HttpRespCode::Initial : -state, error));
    }
    return false;
}

// text goes back to the caller for ApplyPolicy's log lines, and is left untouched when the status
// is neither 200 to 299 nor 304.
ResponsePtr ApiHttpManager::ReadFinished(HttpRequest& task, const engine::HttpResponse& response,
                                         std::string& text) {
    const long status = response.statusCode;
    if (!((status >= 200 && status < 300) || status == 304))
        return std::make_shared<Response>(
            HttpRespCode::HttpClientError,
            "[" + task.api + "]: error=" + HttpErrorText::ToHTTPResponseErrorString(response));
    text = response.body;
    if (task.zip && text.find('{') == std::string::npos) {
        try {
            text = HelperFuncs::ZipDecompress(text);
        } catch (const std::exception&) {
            // Emptied so that the check below reports UnZipFail, the same code an empty body gets.
            text.clear();
        }
    }
    if (task.needLog > 0)
        DebugLog::Log(DebugLog::Tagged(DebugLog::HttpResponse, "【Response " + task.api + "】") +
                      " \n" + JsonBlock(text));
    if (text.empty())
        return std::make_shared<Response>(HttpRespCode::UnZipFail,
                                          "[" + task.api + "]: error=解压 http text 失败");
    ResponsePtr parsed = ResponseParser::ToObjectEx(task.api, text);
    if (!parsed)
        return std::make_shared<Response>(HttpRespCode::SerializeFailEx, "[" + task.api + "]");
    return parsed;
}

// Turns the result code into what the caller hears. The return value is about resending, not
// success: a code that is delivered with a warning also gives true and is not sent again, while
// both failing cases give false.
bool ApiHttpManager::ApplyPolicy(HttpRequest& task, const Response& result,
                                 const std::string& text) {
    const std::string code = std::to_string(result.code);
    switch (RespCodePolicy::ActionFor(result.code, task.api)) {
        case CodeAction::Swallow:
            NoAnswer(task);
            return true;
        case CodeAction::Fail:
            DebugLog::LogWarning(LogMask::Mask(result.error));
            [[fallthrough]];
        case CodeAction::FailQuietly:
            if (!(task.CallOnceWhenError && task.repeat > 0) && task.OnResult)
                task.OnResult(result);
            return false;
        case CodeAction::WarnThenDeliver:
            DebugLog::LogWarning("服务器错误：code=" + code + " api=" + task.api +
                                 " json=" + LogMask::Mask(text));
            break;
        case CodeAction::ErrorThenDeliver:
            DebugLog::LogError("签名错误：code=" + code + " api=" + task.api +
                               " json=" + LogMask::Mask(text));
            break;
        case CodeAction::InformThenDeliver:
            DebugLog::Orange("HttpClient api=" + task.api + " code=" + code +
                             " message=" + LogMask::Mask(result.message) +
                             " error=" + LogMask::Mask(result.error) + "\n" + JsonBlock(text));
            break;
        case CodeAction::Deliver:
            break;
    }
    if (task.OnResult)
        task.OnResult(result);
    return true;
}
