#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Http/HttpResponse.h"
#include "Engine/Http/HttpTransfer.h"

namespace engine {

// The worker's libcurl multi handle and the transfers on it. Only the worker thread touches it,
// except Wake, which any thread may call.
class HttpMulti {
  public:
    struct Done {
        HttpRequestId id;
        HttpResponse response;
        std::string description;
    };

    HttpMulti();
    ~HttpMulti();
    HttpMulti(const HttpMulti&) = delete;
    HttpMulti& operator=(const HttpMulti&) = delete;

    // False, with `problem` filled, when the multi handle refuses the transfer.
    bool Add(std::unique_ptr<HttpTransfer> transfer, std::string& problem);
    // Takes the transfer off the wire; false when it is not (or no longer) there.
    bool Remove(HttpRequestId id);
    // Moves every transfer along and returns those that ended, in the order libcurl saw them end.
    std::vector<Done> Perform();
    // Sleeps until a socket is ready, a libcurl timer is due, Wake is called or `milliseconds`
    // pass.
    void Wait(int milliseconds);
    void Wake();

  private:
    CURLM* multi_;
    std::unordered_map<CURL*, std::unique_ptr<HttpTransfer>> transfers_;
};

}  // namespace engine
