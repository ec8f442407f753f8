#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "Engine/Http/HttpHandlePool.h"
#include "Engine/Http/HttpRequest.h"
#include "Engine/Http/HttpResponse.h"
#include "Engine/Http/HttpUrl.h"

namespace engine {

// libcurl's verdict as a state. A time-out before any connection existed is the network's or the
// host's fault; one after it is the server's, and callers retry the two differently.
HttpState ClassifyTransfer(CURLcode code, bool connected);

// One exchange on the wire: the easy handle (lent by the pool for the length of the exchange),
// what it sends and the answer gathered so far.
class HttpTransfer {
  public:
    // Headers are small in any answer the game expects; a server streaming them endlessly is
    // hostile.
    static constexpr size_t kMaxHeaderBytes = 256 * 1024;

    // The request goes to `url`, the request's own URL as its check left it; its raw body moves
    // into the transfer, the rest of it is left as it was. nullptr, with `problem` filled, when
    // libcurl refuses the request.
    static std::unique_ptr<HttpTransfer> Create(HttpRequestId id, HttpRequest& request,
                                                const HttpUrl& url, HttpHandlePool& handles,
                                                std::string& problem);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    HttpRequestId Id() const { return id_; }
    CURL* Handle() const { return easy_; }
    // "METHOD url" without query or credentials, for log lines. Made when asked: only failures
    // are logged, and most exchanges never pay for it.
    std::string Description() const;

    // Call once, after the handle has left the multi handle.
    HttpResponse Finish(CURLcode code);

  private:
    HttpTransfer(HttpRequestId id, const HttpRequest& request, HttpHandlePool& handles);
    std::string Configure(HttpRequest& request, const HttpUrl& url);
    void SetCommonOptions(const HttpRequest& request);
    bool SetBody(HttpRequest& request);
    void SetPostBody(std::string body);
    void SetMethod(const std::string& method);
    bool SetHeaders(const HttpRequest& request);
    bool AddHeader(const std::string& line);
    void Check(CURLcode code);
    void OnHeaderLine(std::string_view line);
    std::string ErrorText(CURLcode code) const;

    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static int OnConnected(void* self, char* remoteIp, char* localIp, int remotePort,
                           int localPort);

    HttpRequestId id_;
    std::string method_;
    size_t maxBodyBytes_;
    HttpHandlePool& handles_;
    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    curl_mime* mime_ = nullptr;
    // What libcurl sends as the body, read in place rather than copied.
    std::string postBody_;
    CURLcode setupError_ = CURLE_OK;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    HttpResponse response_;
    size_t headerBytes_ = 0;
    bool hasBody_ = false;
    bool connected_ = false;
    std::string failure_;
};

}  // namespace engine
