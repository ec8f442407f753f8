#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Http/HttpHandlePool.h"
#include "Engine/Http/HttpRequest.h"
#include "Engine/Http/HttpResponse.h"
#include "Engine/Http/HttpTransfer.h"
#include "Engine/Http/HttpUrl.h"

namespace engine {

// The worker's libcurl multi handle and the transfers on it. Only the worker thread touches it,
// except Wake, which any thread may call.
class HttpMulti {
  public:
    struct Done {
        HttpRequestId id;
        HttpResponse response;
        // For the log line; empty for a success, which is never logged.
        std::string description;
    };

    HttpMulti();
    ~HttpMulti();
    HttpMulti(const HttpMulti&) = delete;
    HttpMulti& operator=(const HttpMulti&) = delete;

    // Builds the request's transfer on a handle of the pool and puts it on the wire (the raw body
    // moves into it); false, with `problem` filled, when libcurl refuses the request or the multi
    // handle the transfer.
    bool Add(HttpRequestId id, HttpRequest& request, const HttpUrl& url, std::string& problem);
    // Takes the transfer off the wire; false when it is not (or no longer) there.
    bool Remove(HttpRequestId id);
    // Moves every transfer along and returns those that ended, in the order libcurl saw them end.
    std::vector<Done> Perform();
    // Sleeps until a socket is ready, a libcurl timer is due, Wake is called or `milliseconds`
    // pass.
    void Wait(int milliseconds);
    void Wake();

  private:
    void DrainWakes();

    CURLM* multi_;
    // An eventfd polled beside libcurl's sockets: a wake is one 8-byte write and one read, where
    // libcurl's own wake-up pair costs a socket message and two reads. -1 when none could be
    // made, and then libcurl's pair does the waking.
    int wakeFd_;
    // Declared before the transfers, which hand their handles back to it as they go.
    HttpHandlePool handles_;
    std::unordered_map<CURL*, std::unique_ptr<HttpTransfer>> transfers_;
};

}  // namespace engine
