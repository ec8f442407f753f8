#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/Core/Routine.h"
#include "Engine/Http/HttpRequest.h"
#include "Engine/Http/HttpResponse.h"
#include "Net/Api/HttpRequest.h"
#include "Net/Api/Response.h"
#include "Net/NetActivity.h"
#include "Shell/Util/InstanceMonoBase.h"

// Carries HttpRequest objects to the game backend: one request per path at a time, the send and
// retry routines, the waiting overlay, decompression and parsing of the reply, and the result
// code policy that decides whether the caller hears of it.
class ApiHttpManager : public InstanceMonoBase<ApiHttpManager> {
    ENGINE_COMPONENT(ApiHttpManager)
  public:
    using Paths = std::set<std::string, std::less<>>;
    static inline Paths uniqueAPIs;
    static inline std::string GSAPIURL;
    static inline std::vector<std::pair<std::string, std::string>> headers;
    static inline const Paths ignorePopupNoticeAPIs = {"rank/info", "history/match"};
    static inline const Paths callbackPopupNoticeAPIs = {"game/start"};
    static inline const Paths noHandleResponseAPIs = {"client/report"};
    // The name of the engine-version header, the first default header.
    static constexpr const char* kEngineVersionHeader = "EngineVer";
    // Every exchange's time-out is the request's seconds times this; tests shorten it.
    static inline double timeoutScale = 1.0;

    static void Post(const std::shared_ptr<HttpRequest>& task);
    static void Get(const std::shared_ptr<HttpRequest>& task);

    void _Post(const std::shared_ptr<HttpRequest>& task);
    void _Get(const std::shared_ptr<HttpRequest>& task);
    static bool IsUniqued(const HttpRequest& task);
    // Whether a request on the path would be dropped now (one in flight or waiting to retry).
    static bool IsPathBusy(std::string_view path) { return uniqueAPIs.contains(path); }
    // Tells a caller that asked to hear of it that its request ends with no reply.
    static void NoAnswer(const HttpRequest& task);
    static void SetDefHeaders(engine::HttpRequest& request);
    static void ShowWaittingUI(const HttpRequest& task);
    static void HideWaittingUI(const HttpRequest& task);
    // The raw POST body: the JSON body, or its encrypted envelope when encryption is on for it.
    static std::string CheckUseEncryptData(HttpRequest& task);
    static void _SendClientLogError(const std::string& info, bool flag);

    // A request in flight or a send or retry routine still waiting.
    bool Busy() const { return inFlight_ > 0 || waiting_ > 0; }

    void Start() override;
    void OnDestroy() override;

  protected:
    void _Awake() override;

  private:
    engine::Routine SendRoutine(std::shared_ptr<HttpRequest> task);
    engine::Routine RetryRoutine(std::shared_ptr<HttpRequest> task);
    std::optional<engine::HttpRequest> BuildRequest(HttpRequest& task);
    void Completion(const std::shared_ptr<HttpRequest>& task, const engine::HttpResponse& response);
    bool HandleResponse(HttpRequest& task, const engine::HttpResponse& response);
    bool HandleUnfinished(HttpRequest& task, const engine::HttpResponse& response);
    ResponsePtr ReadFinished(HttpRequest& task, const engine::HttpResponse& response,
                             std::string& text);
    bool ApplyPolicy(HttpRequest& task, const Response& result, const std::string& text);
    void EndUnsent(HttpRequest& task, const std::string& why);

    int inFlight_ = 0;
    int waiting_ = 0;
    NetActivity::Token activity_ = 0;
};
