/*
 * Carries game-backend requests between their callers and the shared transport core. Post and Get
 * wrap a request in an Exchange and submit it; the core calls back through that object to build
 * the HTTP request and to hand over the response. HandleResponse turns the response into a
 * Response record, and ApplyPolicy decides by its code whether the caller hears of it. The bool
 * going back to the core is false for a failed attempt and true for a settled one. Base address,
 * headers and paths in flight live in the engine's TransportContext, not here.
 */
#include "Net/Api/ApiHttpManager.h"

#include <exception>

#include "Engine/Platform/Platform.h"
#include "Net/Api/AESUtils.h"
#include "Net/Api/ApiSettings.h"
#include "Net/Api/HttpErrorText.h"
#include "Net/Api/HttpRespCode.h"
#include "Net/Api/ResponseParser.h"
#include "Net/LogMask.h"
#include "Net/TransportCore.h"
#include "Util/DebugLog.h"
#include "Util/HelperFuncs.h"

namespace {

const std::string kRule(64, '-');

// Masks the text before it reaches the log, so callers pass the raw body.
std::string JsonBlock(const std::string& text) {
    return "json text start " + kRule + "\n" + LogMask::Mask(text) + "\n" + "json text end " +
           kRule;
}

TransportChannel& Channel() {
    return TransportContext::Current().gameBackend;
}

WaitTarget WaitOf(const HttpRequest& task) {
    return {task.waitName, task.waitParent.get(), task.waitParentEx.get(), task.waitDesc};
}

}  // namespace

// A game-backend request as the transport core carries it.
class ApiHttpManager::Exchange final : public TransportExchange {
  public:
    // Shared ownership keeps the request alive for as long as the core holds the exchange, even if
    // the caller lets go of it.
    explicit Exchange(std::shared_ptr<HttpRequest> task) : task_(std::move(task)) {}

    const std::string& Path() const override { return task_->api; }
    float Delay() const override { return task_->delayReq; }
    float RetrySpace() const override { return task_->repeatSpace; }
    // Returned by reference, so a count changed by the core is the same task.repeat that
    // HandleUnfinished and ApplyPolicy consult before telling the caller.
    int32_t& AttemptsLeft() override { return task_->repeat; }
    double TimeoutSeconds() const override { return task_->timeout; }
    WaitTarget Wait() const override { return WaitOf(*task_); }
    engine::HttpRequest Build() override { return BuildRequest(*task_); }
    void Unsent(const std::string& why) override { EndUnsent(*task_, why); }
    bool Handle(const engine::HttpResponse& response) override {
        return HandleResponse(*task_, response);
    }
    bool MayRetry() const override { return task_->doWithNoToken; }
    void Ended(NoAnswer why) override { TellNoAnswer(*task_, why); }

  private:
    std::shared_ptr<HttpRequest> task_;
};

const ApiHttpManager::Paths& ApiHttpManager::uniqueAPIs() {
    return Channel().InFlight();
}

std::string& ApiHttpManager::GSAPIURL() {
    return Channel().baseUrl;
}

TransportChannel::Headers& ApiHttpManager::headers() {
    return Channel().headers;
}

void ApiHttpManager::_Awake() {
    const auto& platform = engine::Platform::Current();
    // Assigns the whole header set, so headers added before this point are lost.
    TransportContext::Of(gameObject()->engine()).gameBackend.headers = {
        {kEngineVersionHeader, platform.engineVersion},
        {"AppVer", platform.applicationVersion},
        {"AppPlatform", platform.platformName}};
}

void ApiHttpManager::Start() {
    SetBaseUrl();
}

void ApiHttpManager::SetBaseUrl() {
    // Ends without a slash because BuildRequest adds one: the path charge/mall becomes the base
    // address followed by /api/charge/mall.
    GSAPIURL() = ApiSettings::BaseUrl() + "/api";
}

bool ApiHttpManager::Busy() const {
    return TransportContext::Of(gameObject()->engine()).gameBackend.Busy();
}

void ApiHttpManager::Post(const std::shared_ptr<HttpRequest>& task) {
    // A request turned away here ends silently: its OnResult is not called.
    if (!task->doWithNoToken || !Instance)
        return;
    Instance->_Post(task);
}

void ApiHttpManager::Get(const std::shared_ptr<HttpRequest>& task) {
    if (!task->doWithNoToken || !Instance)
        return;
    Instance->_Get(task);
}

bool ApiHttpManager::IsPathBusy(std::string_view path) {
    // TryCurrent allows the question to be asked when no engine is running; the answer is then no.
    const TransportContext* context = TransportContext::TryCurrent();
    return context && context->gameBackend.IsPathBusy(path);
}

void ApiHttpManager::WhenPathFree(std::string path, std::function<void()> then) {
    if (TransportContext* context = TransportContext::TryCurrent())
        context->gameBackend.WhenPathFree(std::move(path), std::move(then));
    else if (then)
        then();  // no engine, nothing under way
}

void ApiHttpManager::_Post(const std::shared_ptr<HttpRequest>& task) {
    TransportCore::Submit(*this, TransportContext::Of(gameObject()->engine()).gameBackend,
                          std::make_shared<Exchange>(task));
}

// A GET whose path is already in flight is dropped and its caller told so. Otherwise it takes the
// same way as a POST, and isGet makes BuildRequest choose the method.
void ApiHttpManager::_Get(const std::shared_ptr<HttpRequest>& task) {
    // A dropped request stays as its caller made it, should it be posted again.
    if (IsPathBusy(task->api))
        return TellNoAnswer(*task, NoAnswer::Dropped);
    task->isGet = true;
    _Post(task);
}

void ApiHttpManager::SetDefHeaders(engine::HttpRequest& request) {
    for (const auto& header : headers())
        request.headers.push_back(header);
}

void ApiHttpManager::ShowWaittingUI(const HttpRequest& task) {
    Channel().ShowWait(WaitOf(task));
}

void ApiHttpManager::HideWaittingUI(const HttpRequest& task) {
    Channel().HideWait(WaitOf(task));
}

std::string ApiHttpManager::CheckUseEncryptData(HttpRequest& task) {
    std::string plain = task.GenPostByteData();
    // Both the global setting and the request's own flag must be on; otherwise the plain body goes
    // out.
    if (!ApiSettings::IsOpenMessageEncrypt() || !task.isEncrypt)
        return plain;
    Json envelope = Json::object();
    envelope["encrypted"] =
        HelperFuncs::ZipCompress(AESUtils::AESEncrypt(ApiSettings::MessageEncryptKey(), plain));
    envelope["timestamp"] = task.GetParamTimeStamp();
    // Signed last, because the signature is computed from the envelope and has to find the
    // ciphertext and timestamp in it.
    envelope["signature"] = task.GenEncryptSignature(envelope);
    return envelope.dump();
}

void ApiHttpManager::_SendClientLogError(const std::string& info, bool /*flag*/) {
    DebugLog::LogWarning(info);
}

engine::HttpRequest ApiHttpManager::BuildRequest(HttpRequest& task) {
    if (GSAPIURL().empty())
        SetBaseUrl();  // a request posted before the first frame still finds its base address
    engine::HttpRequest request;
    request.url = GSAPIURL() + "/" + task.api;
    // isGet wins over useRawData. Only the raw JSON branch passes through CheckUseEncryptData;
    // query parameters and form fields are sent as they are.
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

void ApiHttpManager::EndUnsent(HttpRequest& task, const std::string& why) {
    // A request that never left still gets an answer, a Response with a local failure code, so its
    // caller is not left waiting.
    const Response failed(HttpRespCode::SerializeFail, "[" + task.api + "]: error=" + why);
    DebugLog::LogWarning(failed.error);
    if (task.OnResult)
        task.OnResult(failed);
}

bool ApiHttpManager::HandleResponse(HttpRequest& task, const engine::HttpResponse& response) {
    // Paths on this list count as settled whatever came back, and OnResult is not called for them.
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
    // With attempts left the caller stays uninformed, so that CallOnceWhenError yields one failure
    // at the end and not one per attempt.
    if (task.CallOnceWhenError && task.repeat > 0)
        return false;
    if (task.OnResult) {
        const int state = static_cast<int>(response.state);
        // The transport state becomes a negative code, for instance state 3 gives -3. State 0
        // cannot be told apart by its sign and gets a code of its own.
        task.OnResult(Response(state == 0 ? HttpRespCode::Initial : -state, error));
    }
    return false;
}

ResponsePtr ApiHttpManager::ReadFinished(HttpRequest& task, const engine::HttpResponse& response,
                                         std::string& text) {
    const long status = response.statusCode;
    // 304 passes as success beside the 2xx range, but its body must still hold text: an empty one
    // ends as UnZipFail below. The result is non-null on each path, which lets HandleResponse
    // dereference it.
    if (!((status >= 200 && status < 300) || status == 304))
        return std::make_shared<Response>(
            HttpRespCode::HttpClientError,
            "[" + task.api + "]: error=" + HttpErrorText::ToHTTPResponseErrorString(response));
    text = response.body;
    // A brace in the body marks it as plain JSON already, so a reply sent uncompressed is read
    // even when zip is set.
    if (task.zip && text.find('{') == std::string::npos) {
        try {
            text = HelperFuncs::ZipDecompress(text);
        } catch (const std::exception&) {
            // Clearing the text sends a failed decompression into the empty-text check below,
            // which reports it.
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

// Returns false only for the two Fail actions. The delivering actions differ just in what they log
// and then share the OnResult call at the end, so a caller can receive an error code there and has
// to check it.
bool ApiHttpManager::ApplyPolicy(HttpRequest& task, const Response& result,
                                 const std::string& text) {
    const std::string code = std::to_string(result.code);
    switch (RespCodePolicy::ActionFor(result.code, task.api)) {
        case CodeAction::Swallow:
            TellNoAnswer(task, NoAnswer::Swallowed);
            return true;
        case CodeAction::Fail:
            DebugLog::LogWarning(LogMask::Mask(result.error));
            [[fallthrough]];
        case CodeAction::FailQuietly:
            // With CallOnceWhenError set and repeat at 2 the failure is held back; at 0 it is
            // delivered. Without the flag the caller hears of each failure.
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
