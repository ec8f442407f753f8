#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/Http/HttpRequest.h"
#include "Engine/Http/HttpResponse.h"
#include "Net/Api/HttpRequest.h"
#include "Net/Api/Response.h"
#include "Net/TransportContext.h"
#include "Util/InstanceMonoBase.h"

// Carries HttpRequest objects to the game backend through the transport core (one request per
// path at a time, the send and retry routines, the waiting overlay), and adds what is the game
// backend's own: the default headers, the encrypted body, decompression and parsing of the
// reply, and the result code policy that decides whether the caller hears of it. What it has
// under way is its engine's (TransportContext::gameBackend); the class-wide names read it.
class ApiHttpManager : public InstanceMonoBase<ApiHttpManager> {
    ENGINE_COMPONENT(ApiHttpManager)
  public:
    using Paths = TransportChannel::Paths;
    // The paths in flight, the base address and the default headers of the current engine.
    static const Paths& uniqueAPIs();
    static std::string& GSAPIURL();
    static TransportChannel::Headers& headers();
    static inline const Paths ignorePopupNoticeAPIs = {"rank/info", "history/match"};
    static inline const Paths callbackPopupNoticeAPIs = {"game/start"};
    static inline const Paths noHandleResponseAPIs = {"client/report"};
    // The name of the engine-version header, the first default header.
    static constexpr const char* kEngineVersionHeader = "EngineVer";

    static void Post(const std::shared_ptr<HttpRequest>& task);
    static void Get(const std::shared_ptr<HttpRequest>& task);
    // A request of the path is in flight, or a send or retry routine of it waits: a request
    // posted to it now would be dropped.
    static bool IsPathBusy(std::string_view path);
    // Calls `then` on the main thread once the path is free (at once when it is); forgotten
    // with the current engine.
    static void WhenPathFree(std::string path, std::function<void()> then);

    void _Post(const std::shared_ptr<HttpRequest>& task);
    void _Get(const std::shared_ptr<HttpRequest>& task);
    static void SetDefHeaders(engine::HttpRequest& request);
    static void ShowWaittingUI(const HttpRequest& task);
    static void HideWaittingUI(const HttpRequest& task);
    // The raw POST body: the JSON body, or its encrypted envelope when encryption is on for it.
    static std::string CheckUseEncryptData(HttpRequest& task);
    static void _SendClientLogError(const std::string& info, bool flag);

    // A request in flight or a send or retry routine still waiting.
    bool Busy() const;

    void Start() override;

  protected:
    void _Awake() override;

  private:
    class Exchange;
    static void SetBaseUrl();
    static engine::HttpRequest BuildRequest(HttpRequest& task);
    static bool HandleResponse(HttpRequest& task, const engine::HttpResponse& response);
    static bool HandleUnfinished(HttpRequest& task, const engine::HttpResponse& response);
    static ResponsePtr ReadFinished(HttpRequest& task, const engine::HttpResponse& response,
                                    std::string& text);
    static bool ApplyPolicy(HttpRequest& task, const Response& result, const std::string& text);
    static void EndUnsent(HttpRequest& task, const std::string& why);
};
